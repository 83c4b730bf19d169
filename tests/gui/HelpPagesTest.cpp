// SPDX-License-Identifier: GPL-3.0-or-later
// The help that F1 opens matches the window it explains: the 環境 page's
// help has a row for every group the real page shows, saying when that
// setting is written, and it explains the stable device names.
#include <QGroupBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTest>

#include "EnvironmentPage.h"
#include "HelpWindow.h"
#include "gui/WindowFixture.h"

namespace zecon::test {
namespace {

using HelpPagesTest = WindowFixture;

// The first table of a document as rows of cell texts.
std::vector<QStringList> TableOf(QTextDocument* document) {
  std::vector<QStringList> rows;
  for (QTextFrame* frame : document->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table == nullptr) continue;
    for (int r = 0; r < table->rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cells << cursor.selectedText().simplified();
      }
      rows.push_back(cells);
    }
    break;
  }
  return rows;
}

TEST_F(HelpPagesTest, TheEnvironmentHelpHasEveryGroupOfThePageAndWhenItIsWritten) {
  Show(kPageEnvironment);
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  QTest::keyClick(window.get(), Qt::Key_F1);
  gui::HelpWindow* help = platform.helpWindow();
  ASSERT_NE(help, nullptr);
  auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  ASSERT_NE(browser, nullptr);
  const QString text = browser->document()->toPlainText();
  const std::vector<QStringList> rows = TableOf(browser->document());
  ASSERT_FALSE(rows.empty());
  const int when = static_cast<int>(rows[0].indexOf(QStringLiteral("保存")));
  ASSERT_GE(when, 0) << "a column says when each setting is written";

  // Written at once when picked: the port's device and handshake; the others at the exit.
  const QStringList atOnce{QStringLiteral("接続先"), QStringLiteral("ハンドシェーク")};
  auto* page = window->findChild<gui::EnvironmentPage*>();
  ASSERT_NE(page, nullptr);
  int groups = 0;
  for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
    if (group->title().isEmpty()) continue;
    ++groups;
    const QString title = group->title();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r[0] == title; });
    ASSERT_NE(row, rows.end()) << title.toStdString() << " has a row of its own";
    const QString written = (*row)[when];
    if (atOnce.contains(title))
      EXPECT_TRUE(written.contains(QStringLiteral("すぐ"))) << title.toStdString() << ": " << written.toStdString();
    else
      EXPECT_TRUE(written.contains(QStringLiteral("終了"))) << title.toStdString() << ": " << written.toStdString();
  }
  EXPECT_EQ(groups, 6);
  EXPECT_TRUE(text.contains(QStringLiteral("/dev/serial/by-id/"))) << "the names the device box shows";
  EXPECT_TRUE(text.contains(QStringLiteral("CTS/DSR")) && text.contains(QStringLiteral("なし")));
  EXPECT_FALSE(text.contains(QStringLiteral("COM1=/dev/"))) << "the page is not to be edited by hand";
}

}  // namespace
}  // namespace zecon::test
