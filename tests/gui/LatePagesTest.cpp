// SPDX-License-Identifier: GPL-3.0-or-later
// The pages built after the window's first paint (as the program starts)
// end up exactly as the pages of a window that built them at once: the same
// widgets in the same order, with the same names, places, texts, accessible
// names and states, at the design font and at a larger one, and a page made
// current before its time is built before it shows.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <fstream>

#include "Fonts.h"
#include "ListBoxWidget.h"
#include "MainWindow.h"
#include "NotebookPage.h"
#include "QtPlatform.h"
#include "gui/GuiTestSupport.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using gui::MainWindow;
using gui::PageBuild;

// One window with its own form and settings.
struct Side {
  explicit Side(PageBuild otherPages)
      : platform([](const std::string&) { return std::string(); }), profile(dir.File("ZeCon.ini")) {
    form = std::make_unique<TZeControll>(platform, profile);
    window = std::make_unique<MainWindow>(*form, nullptr, otherPages);
    platform.setWindow(window.get());
    window->link().Forward([this] { form->GetParam(); });
  }

  QList<gui::NotebookPage*> pages() const { return window->findChildren<gui::NotebookPage*>(); }
  bool allBuilt() const {
    for (gui::NotebookPage* page : pages())
      if (!page->built()) return false;
    return true;
  }
  QTabWidget* notebook() const { return window->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1")); }

  void useFont(int points) {
    form->Font.SetFont(TFont{Sjis(gui::StandInFamily().toStdString()), points, 0});
    window->sync();
  }

  void loadRegistry(const std::string& lines) {
    const std::string file = dir.File("registry.txt");
    std::ofstream(file, std::ios::binary) << Sjis(lines);
    form->Dispatch([&] { form->ReadRegistry(file); });
    window->sync();
  }

  TempDir dir;
  gui::QtPlatform platform;
  ProfileFile profile;
  std::unique_ptr<TZeControll> form;
  std::unique_ptr<MainWindow> window;
};

QString AccessibleText(QWidget* widget, QAccessible::Text kind) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(kind) : QStringLiteral("<no interface>");
}

QString Rect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every widget of the window, in order, with what a user or a screen reader meets in it.
std::vector<std::string> Describe(const QWidget& root) {
  const QWidget& window = *root.window();
  std::vector<std::string> lines;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    // A popup's widgets (a combo box's list) are Qt's, made when they are first needed.
    if (w->window() != &window) continue;
    QString line = QStringLiteral("%1 '%2' parent '%3' at %4 hidden %5 visible %6 enabled %7 focus %8 font %9")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                            w->parentWidget() ? w->parentWidget()->objectName() : QString(), Rect(w->geometry()))
                       .arg(w->isHidden())
                       .arg(w->isVisibleTo(&window))
                       .arg(w->isEnabled())
                       .arg(static_cast<int>(w->focusPolicy()))
                       .arg(QFontInfo(w->font()).pixelSize());
    line += QStringLiteral(" name '%1' description '%2' hint '%3'")
                .arg(AccessibleText(w, QAccessible::Name), AccessibleText(w, QAccessible::Description), w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w))
      line += QStringLiteral(" text '%1' buddy '%2'")
                  .arg(label->text(), label->buddy() ? label->buddy()->objectName() : QString());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      line += QStringLiteral(" text '%1' checked %2").arg(button->text()).arg(button->isChecked());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) line += QStringLiteral(" text '%1'").arg(edit->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) line += QStringLiteral(" title '%1'").arg(group->title());
    if (auto* combo = qobject_cast<QComboBox*>(w))
      line += QStringLiteral(" items %1 current %2 text '%3'")
                  .arg(combo->count())
                  .arg(combo->currentIndex())
                  .arg(combo->currentText());
    if (auto* list = qobject_cast<gui::ListBoxWidget*>(w)) {
      QStringList rows;
      for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text() + (list->item(i)->isSelected() ? QStringLiteral("*") : QString());
      line += QStringLiteral(" line height %1 rows [%2] current %3")
                  .arg(list->itemHeight())
                  .arg(rows.join(QLatin1Char('|')))
                  .arg(list->currentRow());
    }
    lines.push_back(line.toStdString());
  }
  return lines;
}

// The order in which Tab reaches the shown controls that take focus by Tab.
std::vector<std::string> TabOrder(const MainWindow& window) {
  std::vector<std::string> order;
  for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->window() == &window)
      order.push_back(w->metaObject()->className() + (" '" + w->objectName().toStdString() + "'"));
  return order;
}

void ExpectSame(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  ASSERT_EQ(expected.size(), actual.size()) << "widgets: " << expected.size() << " built at once, " << actual.size()
                                            << " built later";
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], actual[i]);
}

// Page by page as the user meets them (a page lays out what it was told
// while hidden when it shows), then the whole window.
void ExpectSameWindows(const Side& atOnce, const Side& later) {
  const int current = atOnce.notebook()->currentIndex();
  ASSERT_EQ(later.notebook()->currentIndex(), current);
  for (int page = 0; page < atOnce.notebook()->count(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    atOnce.notebook()->setCurrentIndex(page);
    later.notebook()->setCurrentIndex(page);
    QTest::qWait(10);
    ExpectSame(Describe(*atOnce.notebook()->currentWidget()), Describe(*later.notebook()->currentWidget()));
    ExpectSame(TabOrder(*atOnce.window), TabOrder(*later.window));
  }
  atOnce.notebook()->setCurrentIndex(current);
  later.notebook()->setCurrentIndex(current);
  QTest::qWait(10);
  ExpectSame(Describe(*atOnce.window), Describe(*later.window));
}

// Both windows shown and painted, the late pages built.
void ShowBoth(Side& atOnce, Side& later) {
  atOnce.window->show();
  later.window->show();
  ASSERT_TRUE(WaitUntil([&] { return later.allBuilt(); }));
  // The window built at once is painted too, and both have handled what is queued.
  QTest::qWait(20);
}

class LatePagesTest : public ::testing::Test {
 protected:
  LatePagesTest() { GuiApp(); }
};

TEST_F(LatePagesTest, OnlyTheOperationPageIsBuiltBeforeTheFirstPaint) {
  Side later(PageBuild::kLater);
  ASSERT_EQ(later.pages().size(), 4);
  EXPECT_FALSE(later.allBuilt());
  EXPECT_NE(later.window->findChild<QComboBox*>(QStringLiteral("ComboTv")), nullptr);
  EXPECT_EQ(later.window->findChild<QComboBox*>(QStringLiteral("MakerBox")), nullptr);
  later.window->show();
  ASSERT_TRUE(WaitUntil([&] { return later.allBuilt(); }));
  EXPECT_NE(later.window->findChild<QComboBox*>(QStringLiteral("MakerBox")), nullptr);
}

TEST_F(LatePagesTest, PagesBuiltAfterTheFirstPaintEqualPagesBuiltAtOnce) {
  Side atOnce(PageBuild::kAtOnce), later(PageBuild::kLater);
  ShowBoth(atOnce, later);
  ExpectSameWindows(atOnce, later);
}

TEST_F(LatePagesTest, ALargerFontOfTheSettingsScalesTheLatePagesAsTheOthers) {
  Side atOnce(PageBuild::kAtOnce), later(PageBuild::kLater);
  // GetParam has set the font of the (empty) settings; the larger one comes after, as a font command does.
  atOnce.useFont(20);
  later.useFont(20);
  ShowBoth(atOnce, later);
  ExpectSameWindows(atOnce, later);
}

TEST_F(LatePagesTest, AFontChangedBeforeThePagesAreBuiltReachesThem) {
  Side atOnce(PageBuild::kAtOnce), later(PageBuild::kLater);
  atOnce.window->show();
  later.window->show();
  // Before the event loop has run: the late pages do not exist yet.
  ASSERT_FALSE(later.allBuilt());
  atOnce.useFont(24);
  later.useFont(24);
  atOnce.loadRegistry("ソニー USER 1 CODE 照明 10*\r\nソニー USER 2 CODE エアコン 11*\r\n");
  later.loadRegistry("ソニー USER 1 CODE 照明 10*\r\nソニー USER 2 CODE エアコン 11*\r\n");
  ASSERT_TRUE(WaitUntil([&] { return later.allBuilt(); }));
  QTest::qWait(20);
  ExpectSameWindows(atOnce, later);
}

TEST_F(LatePagesTest, APageMadeCurrentBeforeItsTimeIsBuiltBeforeItShows) {
  Side atOnce(PageBuild::kAtOnce), later(PageBuild::kLater);
  atOnce.window->show();
  later.window->show();
  ASSERT_FALSE(later.allBuilt());
  // A tab click, before the first paint.
  atOnce.notebook()->setCurrentIndex(2);
  later.notebook()->setCurrentIndex(2);
  auto* makerBox = later.window->findChild<QComboBox*>(QStringLiteral("MakerBox"));
  ASSERT_NE(makerBox, nullptr);
  EXPECT_TRUE(makerBox->isVisible());
  EXPECT_EQ(later.form->TabbedNotebook1.PageIndex(), 2);
  // A handler's switch, through the form.
  for (Side* side : {&atOnce, &later}) {
    side->form->TabbedNotebook1.SetPage(1);
    side->window->sync();
  }
  EXPECT_TRUE(later.window->findChild<QWidget*>(QStringLiteral("ListTimer"))->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return later.allBuilt(); }));
  QTest::qWait(20);
  ExpectSameWindows(atOnce, later);
}

}  // namespace
}  // namespace zecon::test
