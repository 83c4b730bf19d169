// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a session runs, built in the program's order, over a fake
// port with the tick given by hand: the progress bar in the status line follows the engine and hides at
// the end, the status text stays the form's, and the senders look busy but
// still take a press, which the form refuses with the busy message.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "MainWindow.h"
#include "NotebookPage.h"
#include "QtText.h"
#include "SessionFeedback.h"
#include "gui/WindowFixture.h"
#include "core/link/Commands.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

class SessionFeedbackTest : public WindowFixtureOn<ScriptedPlatform> {
 protected:
  SessionFeedbackTest() {
    // Built as the program builds it: the pages other than the operation page
    // come after the first paint, after the feedback was made.
    window.reset();
    window = std::make_unique<MainWindow>(*form, nullptr, gui::PageBuild::kLater);
    window->show();
    EXPECT_TRUE(WaitUntil([this] {
      for (const gui::NotebookPage* page : window->findChildren<gui::NotebookPage*>())
        if (!page->built()) return false;
      return true;
    }));
    bar = window->findChild<QProgressBar*>(QStringLiteral("SessionProgress"));
    status = window->findChild<QLabel*>(QStringLiteral("MsgOut"));
  }

  // One tick as the window's timer gives it; the view syncs after it.
  void Tick(int n = 1) {
    for (int i = 0; i < n && form->Timer.Enabled(); ++i) window->link().Forward([this] { form->TimerInt(); });
  }
  void Start(std::string_view script) {
    window->link().Forward([this, script] { ASSERT_EQ(form->Engine.StartSession(script), 0); });
  }
  QAbstractButton* Button(const char* name) const {
    return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  // The status line shows exactly what the form wrote there.
  void ExpectStatusIsTheForms() const {
    EXPECT_EQ(status->text(), gui::ToQt(form->MsgOut.Caption()));
  }

  QProgressBar* bar = nullptr;
  QLabel* status = nullptr;
};

TEST_F(SessionFeedbackTest, BarFollowsALongSendAndHidesAtTheEnd) {
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), status) << "the bar sits in the status line";
  EXPECT_TRUE(bar->isHidden());

  form->Engine.SendText.Set("U99" + std::string(1100, '0') + "99#");
  Start(script::kSendData);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(status->rect().contains(bar->geometry()));
  EXPECT_EQ(bar->format(), QStringLiteral("応答待ち あと5.1秒"));

  platform.port.Arrive("A");
  Tick();
  EXPECT_EQ(bar->format(), QStringLiteral("送信 0/1106 バイト"));
  EXPECT_EQ(bar->maximum(), 1106);
  EXPECT_EQ(bar->value(), 0);

  // What the line has taken leaves the queue; the "Q" after the text is last.
  platform.port.pendingTransmit = 1107 - 96 * 5;
  Tick();
  EXPECT_EQ(bar->value(), 480);
  EXPECT_EQ(bar->format(), QStringLiteral("送信 480/1106 バイト"));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("進行状況"));
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("送信 480/1106 バイト"));
  ASSERT_NE(a->valueInterface(), nullptr);
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 480);
  EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), 1106);
  EXPECT_GT(bar->width(), bar->fontMetrics().horizontalAdvance(bar->text())) << "the text fits";
  ExpectStatusIsTheForms();

  // All out: the wait for "A" counts down what is left of its 51 ticks.
  platform.port.pendingTransmit = 0;
  Tick();
  EXPECT_EQ(bar->maximum(), 51);
  EXPECT_EQ(bar->value(), 49);
  EXPECT_EQ(bar->format(), QStringLiteral("応答待ち あと4.9秒"));

  platform.port.Arrive("A");
  Tick();
  EXPECT_FALSE(form->Engine.SessionBusy());
  EXPECT_TRUE(bar->isHidden());
  ExpectStatusIsTheForms();
}

TEST_F(SessionFeedbackTest, InformationReplyShowsBytesReceivedBesideTheFormsText) {
  Button("GetSys")->click();
  EXPECT_EQ(status->text(), QStringLiteral("情報を受信しています"));
  EXPECT_TRUE(bar->isVisible());
  platform.port.Arrive("A");
  Tick();
  EXPECT_EQ(bar->format(), QStringLiteral("受信 0 バイト"));
  platform.port.Arrive("ZEKU-17\r\nPASSWORD 1234\r\n");
  Tick();
  EXPECT_EQ(bar->format(), QStringLiteral("受信 24 バイト"));
  EXPECT_EQ(bar->value(), 24);
  EXPECT_EQ(status->text(), QStringLiteral("情報を受信しています"));
  ExpectStatusIsTheForms();
  // The reply ends after eleven quiet ticks; the unit answers the closing "Q"
  // and the closing "E" clears the line.
  Tick(11);
  EXPECT_EQ(bar->format(), QStringLiteral("応答待ち あと5.1秒"));
  platform.port.Arrive("A");
  Tick();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(status->text(), QString());
}

TEST_F(SessionFeedbackTest, TimeoutLeavesTheMessageAndHidesTheBar) {
  form->Engine.CommandText.Set("10*");
  Start(script::kSendCode);
  Tick(50);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->format(), QStringLiteral("応答待ち あと0.1秒"));
  Tick();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(status->text(), QStringLiteral("RS232C通信でタイムアウトが発生しました"));
  ExpectStatusIsTheForms();
}

TEST_F(SessionFeedbackTest, SendersLookBusyButStillTakeAPress) {
  const char* senders[] = {"Ch1", "TvChUp", "TvPower", "Play", "Ext3", "GetSysTimer", "TimerSend",
                           "Learn", "DataRec", "DataSend", "TransData", "HoseiSet", "GetSys", "DateSet",
                           "RatioSet"};
  auto description = [](QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
  };
  for (const char* name : senders) {
    QAbstractButton* b = Button(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->testAttribute(Qt::WA_SetCursor)) << name;
    EXPECT_EQ(description(b), b->toolTip()) << name;
  }
  EXPECT_EQ(Button("TvVtr")->cursor().shape(), Qt::ArrowCursor) << "not a sender";

  form->Engine.CommandText.Set("I");
  Start(script::kInformation);
  for (const char* name : senders) {
    QAbstractButton* b = Button(name);
    EXPECT_TRUE(b->isEnabled()) << name;
    EXPECT_EQ(b->cursor().shape(), Qt::BusyCursor) << name;
    EXPECT_TRUE(description(b).contains(gui::SessionFeedback::busyNote())) << name;
  }
  EXPECT_EQ(description(Button("Learn")), QStringLiteral("ZEKU-17を学習待ちにします（送信処理中）"));
  EXPECT_FALSE(Button("TvVtr")->testAttribute(Qt::WA_SetCursor));

  // A press goes through and the form refuses it.
  Button("GetSys")->click();
  EXPECT_EQ(status->text(), QStringLiteral("送信処理中は次の送信が出来ません"));
  EXPECT_EQ(platform.beeps, 1);

  Tick(51);
  ASSERT_FALSE(form->Engine.SessionBusy());
  for (const char* name : senders) {
    QAbstractButton* b = Button(name);
    EXPECT_FALSE(b->testAttribute(Qt::WA_SetCursor)) << name;
    EXPECT_EQ(description(b), b->toolTip()) << name;
  }
}

// Whatever button a press of which the form refuses with the busy message
// looks busy too (those that refuse for another reason first are not seen).
TEST_F(SessionFeedbackTest, EveryButtonRefusedAsBusyLooksBusy) {
  form->Engine.CommandText.Set("I");
  Start(script::kInformation);
  const QString busy = QStringLiteral("送信処理中は次の送信が出来ません");
  int refused = 0;
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    if (!b->isEnabled() || b->objectName().isEmpty() || b->isCheckable() || b->menu()) continue;
    window->link().Forward([this] { form->WriteStatus({}); });
    b->click();
    if (!form->Engine.SessionBusy()) break;
    if (status->text() != busy) continue;
    ++refused;
    EXPECT_EQ(b->cursor().shape(), Qt::BusyCursor) << b->objectName().toStdString();
  }
  EXPECT_GE(refused, 5);
}

TEST(SessionFeedbackText, NamesEachPhase) {
  using P = SessionProgress::Phase;
  struct Case {
    SessionProgress progress;
    QString text;
  };
  const Case cases[] = {
      {{P::Idle, 0, 0}, QString()},
      {{P::Handshake, 4, 51}, QStringLiteral("応答待ち あと4.7秒")},
      {{P::Sending, 96, 1206}, QStringLiteral("送信 96/1206 バイト")},
      {{P::Receiving, 13, 3000}, QStringLiteral("受信 13 バイト")},
      {{P::Waiting, 10, 11}, QStringLiteral("待機 あと0.1秒")},
  };
  for (const Case& c : cases) EXPECT_EQ(gui::SessionFeedback::text(c.progress), c.text) << c.text.toStdString();
}

}  // namespace
}  // namespace zecon::test
