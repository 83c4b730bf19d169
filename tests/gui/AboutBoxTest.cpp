// SPDX-License-Identifier: GPL-3.0-or-later
// The About box as a user reads it: the copyright and the no-warranty note
// the licence asks for, whole within the box, and the licence's text one
// click away: the system's copy, or where to read it when there is none.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

#include "AboutBox.h"
#include "gui/GuiTestSupport.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

// Checks the About box by showing it, finding its widgets by object name and reading what they
// hold. The first test measures the labels and buttons against the box. The second clicks the
// licence button on two boxes, one given a file that exists and one given a path with no file, and
// reads the browser that opens. LicenseText gives that test a browser only when it exists and its
// window is visible, so one null check covers both.
QTextBrowser* LicenseText(const gui::AboutBox& box) {
  auto* text = box.findChild<QTextBrowser*>(QStringLiteral("LicenseText"));
  return text && text->window()->isVisible() ? text : nullptr;
}

TEST(AboutBoxTest, ItCarriesTheCopyrightAndTheNoWarrantyNoteWhole) {
  GuiApp();
  gui::AboutBox box;
  // The sizes measured below are read after show(), when the layout has been applied to the child
  // widgets.
  box.show();
  auto* copyright = box.findChild<QLabel*>(QStringLiteral("Copyright"));
  auto* warranty = box.findChild<QLabel*>(QStringLiteral("Warranty"));
  ASSERT_NE(copyright, nullptr);
  ASSERT_NE(warranty, nullptr);
  EXPECT_TRUE(copyright->text().startsWith(QStringLiteral("Copyright (C) 2026 "))) << copyright->text().toStdString();
  EXPECT_TRUE(warranty->text().contains(QStringLiteral("無保証")));
  EXPECT_TRUE(warranty->text().contains(QStringLiteral("再配布")));
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (label->objectName() == QLatin1String("ProgramIcon")) continue;
    const std::string name = label->objectName().toStdString();
    // A wrapped label needs the height its text takes at the width it really got: three lines of
    // 16 pixels need 48, so a label 40 high fails. An unwrapped one needs only the height of its
    // text's bounding box.
    const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                         : label->fontMetrics().boundingRect(label->text()).height();
    EXPECT_LE(needed, label->height()) << name << ": its lines fall below it";
    if (!label->wordWrap()) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name << ": cut";
    }
    // A label may sit inside another widget, where its own position counts from that parent, so it
    // is mapped to the box's coordinates first.
    const QRect inBox(label->mapTo(&box, QPoint(0, 0)), label->size());
    EXPECT_TRUE(box.rect().contains(inBox)) << name;
  }
  for (const char* name : {"LicenseButton", "OKButton"}) {
    auto* button = box.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(box.rect().contains(button->geometry())) << name;
  }
  EXPECT_EQ(QString::fromLatin1(gui::kLicenseFile), QStringLiteral("/usr/share/common-licenses/GPL-3"));
}

TEST(AboutBoxTest, TheLicenceButtonShowsTheSystemsCopyOrWhereToReadIt) {
  GuiApp();
  TempDir dir;
  const std::string copy = dir.File("GPL-3");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the box can read it.
  std::ofstream(copy) << "                    GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007\n";
  {
    gui::AboutBox box(nullptr, QString::fromStdString(copy));
    box.show();
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("LicenseButton")), Qt::LeftButton);
    QTextBrowser* text = LicenseText(box);
    ASSERT_NE(text, nullptr) << "the licence opens";
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Version 3, 29 June 2007")));
  }
  {
    // Nothing is written under this name, so the browser must give the path that was tried and the
    // web address instead.
    const QString missing = QString::fromStdString(dir.File("nowhere/GPL-3"));
    gui::AboutBox box(nullptr, missing);
    box.show();
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("LicenseButton")), Qt::LeftButton);
    QTextBrowser* text = LicenseText(box);
    ASSERT_NE(text, nullptr) << "a missing copy is said, not passed over";
    EXPECT_TRUE(text->toPlainText().contains(missing));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html")));
  }
}

}  // namespace
}  // namespace zecon::test
