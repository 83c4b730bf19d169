// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader announces of a control as focus reaches it: its
// role, its name and its value. A combo box is named by its label whatever
// it shows, every stop of a page's Tab cycle is a control a reader can name,
// and the help viewer is a window, which a reader announces.
#include <QAccessible>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <fstream>

#include "HelpWindow.h"
#include "MainWindow.h"
#include "QtText.h"
#include "gui/WindowFixture.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

QAccessibleInterface* Interface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

class ReaderRolesTest : public WindowFixture {
 protected:
  ReaderRolesTest() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
  }
};

TEST_F(ReaderRolesTest, AComboBoxIsNamedByItsLabelAndItsTextIsItsValue) {
  const std::string registry = dir.File("registry.txt");
  std::ofstream(registry, std::ios::binary) << Sjis(
      "ソニー TV1 1 CODE 電源 10*\r\nビクター VTR1 1 CODE 電源 11*\r\nシャープ USER 1 CODE 照明 12*\r\n");
  form->Dispatch([&] { form->ReadRegistry(registry); });
  form->OperationPage.ComboTv.SetText(Sjis("ソニー"));
  form->OperationPage.ComboVtr.SetText(Sjis("ビクター"));
  form->OperationPage.ComboExt.SetText(Sjis("シャープ"));
  form->DataPage.MakerBox.SetText(Sjis("ソニー"));
  window->sync();
  struct Case {
    const char* combo;
    QString name, value;
  };
  const Case cases[] = {
      {"ComboTv", QStringLiteral("ＴＶのメーカー"), QStringLiteral("ソニー")},
      {"ComboVtr", QStringLiteral("ＶＴＲのメーカー"), QStringLiteral("ビクター")},
      {"ComboExt", QStringLiteral("ユーザのメーカー"), QStringLiteral("シャープ")},
      {"MakerBox", QStringLiteral("メーカー"), QStringLiteral("ソニー")},
      {"PortDevice", QStringLiteral("COM1 の接続先"), QString()},
  };
  for (const Case& c : cases) {
    auto* combo = Need<QComboBox>(c.combo);
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* iface = Interface(combo);
    ASSERT_NE(iface, nullptr) << c.combo;
    const QString shown = combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
    ASSERT_FALSE(shown.isEmpty()) << c.combo << ": the fault shows once there is text";
    EXPECT_EQ(iface->role(), QAccessible::ComboBox) << c.combo;
    EXPECT_EQ(iface->text(QAccessible::Name), c.name) << c.combo;
    EXPECT_EQ(iface->text(QAccessible::Value), shown) << c.combo;
    if (!c.value.isEmpty()) {
      EXPECT_EQ(shown, c.value) << c.combo;
    }
    // Its list is still there to read and pick from.
    ASSERT_GE(iface->childCount(), 1) << c.combo;
    EXPECT_EQ(iface->child(0)->object(), static_cast<QObject*>(combo->view())) << c.combo;
    EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0) << c.combo;
    ASSERT_NE(iface->actionInterface(), nullptr) << c.combo;
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  }
}

// A widget that takes focus from Tab is a stop a reader announces; a plain
// widget is announced as a nameless "filler".
TEST_F(ReaderRolesTest, EveryStopOfAPagesTabCycleIsANamedControl) {
  auto* notebook = Need<QTabWidget>("TabbedNotebook1");
  for (int page = 0; page < notebook->count(); ++page) {
    Show(page);
    QApplication::processEvents();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled()) continue;
      // An edit inside a combo box is reached through the combo box.
      if (widget->focusProxy() != nullptr && widget->focusProxy()->isAncestorOf(widget)) continue;
      QAccessibleInterface* iface = Interface(widget);
      ASSERT_NE(iface, nullptr);
      const std::string what = QStringLiteral("page %1: %2 \"%3\"")
                                   .arg(page)
                                   .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                                   .toStdString();
      EXPECT_NE(iface->role(), QAccessible::Client) << what << ": a Tab stop announced as a filler";
      // The tab row is named by the page it shows.
      const QString name =
          iface->role() == QAccessible::PageTabList ? notebook->tabText(page) : iface->text(QAccessible::Name);
      EXPECT_FALSE(name.isEmpty()) << what << ": a Tab stop without a name";
    }
    // And Tab comes round the page's controls back to the tab row.
    notebook->tabBar()->setFocus(Qt::TabFocusReason);
    QWidget* at = QApplication::focusWidget();
    ASSERT_EQ(at, notebook->tabBar());
    int stops = 0;
    do {
      QTest::keyClick(at, Qt::Key_Tab);
      at = QApplication::focusWidget();
      ASSERT_NE(at, nullptr);
      EXPECT_NE(Interface(at)->role(), QAccessible::Client) << "page " << page << ", stop " << stops;
    } while (at != notebook->tabBar() && ++stops < 80);
    EXPECT_LT(stops, 80) << "page " << page << ": the cycle comes back";
  }
}

TEST(ReaderRolesHelpTest, TheHelpViewerIsAWindowAReaderAnnounces) {
  GuiApp();
  gui::HelpWindow help;
  help.show();
  QAccessibleInterface* iface = Interface(&help);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Window);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("ZeCon ヘルプ"));
}

}  // namespace
}  // namespace zecon::test
