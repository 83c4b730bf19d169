// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on a form whose ports lead to a real zeku17-sim: the
// two "情報受信" buttons fill the device page and the timer list through the
// view's 100 ms tick.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <ctime>
#include <fstream>

#include "MainWindow.h"
#include "QtPlatform.h"
#include "SimulatorProcess.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "gui/GuiTestSupport.h"

namespace zecon::test {
namespace {

using gui::MainWindow;

// Seconds to add to the host's local time so that the unit's clock shows the
// given local date and time.
long long ClockOffsetFor(int year, int month, int day, int hour, int minute) {
  // Zero-initialising leaves the seconds at 0, so 1996, 5, 12, 21, 5 means 21:05:00 exactly; tm
  // counts years from 1900 and months from 0, giving 96 and 4.
  std::tm target{};
  target.tm_year = year - 1900;
  target.tm_mon = month - 1;
  target.tm_mday = day;
  target.tm_hour = hour;
  target.tm_min = minute;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Reading both broken-down times as UTC cancels the host's zone and daylight saving, leaving the
  // plain wall-clock difference. With a host clock at 20:05:00 on the target day the result is
  // 3600; for a target in the past it is negative.
  return static_cast<long long>(timegm(&target)) - static_cast<long long>(timegm(&local));
}

// Each test gets its own simulator process, settings and window, so nothing a unit learned in one
// test reaches the next.
class InfoRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application has to exist before the first widget, which MainWindow creates below.
    GuiApp();
    const std::string state = dir.File("unit.state");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // simulator is started on the file.
    std::ofstream(state) << "password 4321\n"
                            "answer_time 12\n"
                            "send_wait 3\n"
                            "ratio 7\n"
                            "adjust -15\n"
                            "clock_offset " << ClockOffsetFor(1996, 5, 12, 21, 5) << "\n"
                            "timer 10 0730 10 ROM\n"
                            "timer -- 0600 02 RAM\n"
                            "timer 21 0730 11 ROM\n";
    QString error;
    ASSERT_TRUE(sim.Start(QStringLiteral(ZECON_SIM_PATH),
                          {QStringLiteral("--no-pace"), QStringLiteral("--state"), QString::fromStdString(state),
                           QStringLiteral("--log"), QString::fromStdString(dir.File("sim.log"))},
                          error))
        << error.toStdString();
    const std::string pty = sim.PtyPath().toStdString();
    // Whatever port name the form asks for, the answer is the simulator's terminal. The path is
    // captured by value because the lambda outlives this function's local.
    platform = std::make_unique<gui::QtPlatform>([pty](const std::string&) { return pty; });
    profile = std::make_unique<ProfileFile>(dir.File("ZeCon.ini"));
    form = std::make_unique<TZeControll>(*platform, *profile);
    window = std::make_unique<MainWindow>(*form);
    // The form needs the platform and the window needs the form, so the platform can learn of its
    // window only after both exist.
    platform->setWindow(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void ClickTab(int page) {
    auto* notebook = window->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1"));
    ASSERT_NE(notebook, nullptr);
    QTabBar* tabs = notebook->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    ASSERT_EQ(form->TabbedNotebook1.PageIndex(), page);
    ASSERT_EQ(notebook->currentIndex(), page);
  }

  // Clicks the button and waits until the session it started has ended.
  void RunInfoRequest(const char* button) {
    auto* push = window->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(push, nullptr) << button;
    auto* tick = window->findChild<QTimer*>(QStringLiteral("Timer"));
    ASSERT_NE(tick, nullptr);
    // The end of a session is recognised by this timer stopping, so it must be idle before the
    // click for the wait below to mean anything.
    ASSERT_FALSE(tick->isActive()) << "no tick while idle";
    QTest::mouseClick(push, Qt::LeftButton);
    // No event loop has run since the click: the handler has already started the session and
    // updated the label by the time mouseClick returns.
    EXPECT_EQ(Status(), QStringLiteral("情報を受信しています"));
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(tick->interval(), 100);
    EXPECT_EQ(tick->timerType(), Qt::PreciseTimer);
    ASSERT_TRUE(WaitUntil([&] { return !tick->isActive(); })) << "the session never ended";
    // "E" cleared the line: a time-out would have left its message there.
    EXPECT_EQ(Status(), QString());
  }

  QString Status() const { return window->findChild<QLabel*>(QStringLiteral("MsgOut"))->text(); }
  // A missing widget yields a marker such as "<no Ratio>", so the comparison fails with the name
  // instead of dereferencing null.
  QString Field(const char* name) const {
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
  }

  // Members are destroyed in reverse order: the window before the form it refers to, the form
  // before its profile and platform, and the directory last, after the simulator that uses its
  // files.
  TempDir dir;
  gui::SimulatorProcess sim;
  std::unique_ptr<gui::QtPlatform> platform;
  std::unique_ptr<ProfileFile> profile;
  std::unique_ptr<TZeControll> form;
  std::unique_ptr<MainWindow> window;
};

TEST_F(InfoRequestTest, GetSysFillsTheSevenFieldsAndGetSysTimerTheList) {
  ClickTab(kPageDevice);
  RunInfoRequest("GetSys");

  struct Expected {
    const char* name;
    TEdit TDevicePage::*model;
    QString text;
  };
  // The values follow from the state file: adjust -15 reads as -1.5 and send_wait 3 as 0.3, both
  // being tenths.
  const Expected fields[] = {
      {"Zeku17Date", &TDevicePage::Zeku17Date, QStringLiteral("1996/05/12")},
      {"TimeAdjS", &TDevicePage::TimeAdjS, QStringLiteral("-1.5")},
      {"PassWord", &TDevicePage::PassWord, QStringLiteral("4321")},
      {"AnsSec", &TDevicePage::AnsSec, QStringLiteral("12")},
      {"SendWait", &TDevicePage::SendWait, QStringLiteral("0.3")},
      {"Ratio", &TDevicePage::Ratio, QStringLiteral("7")},
  };
  for (const Expected& field : fields) {
    EXPECT_EQ(Field(field.name), field.text) << field.name;
    EXPECT_EQ(U8((form->DevicePage.*field.model).Text()), field.text.toStdString()) << field.name;
  }
  // The unit's clock runs: only the minute is certain.
  EXPECT_TRUE(Field("Zeku17Time").startsWith(QStringLiteral("21:0"))) << Field("Zeku17Time").toStdString();
  // The prefix above accepts 21:00 to 21:09, which leaves almost five minutes after SetUp; eight
  // characters means the seconds are shown too.
  EXPECT_EQ(Field("Zeku17Time").size(), 8);

  auto* list = window->findChild<QListWidget*>(QStringLiteral("ListTimer"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0) << "a device-page request leaves the timer list alone";

  ClickTab(kPageTimer);
  RunInfoRequest("GetSysTimer");
  // The list is ordered by time, not as the state file has it: the 0600 line stands second there
  // but comes first here.
  const QStringList expected = {QStringLiteral("06:00 02RAM 毎日"), QStringLiteral("07:30 10ROM 毎週日曜"),
                                QStringLiteral("07:30 11ROM 月～金")};
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown.append(list->item(i)->text());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(form->TimerPage.ListTimer.Count(), 3);
  // The timer list keeps its own font, whatever the window's is.
  EXPECT_EQ(list->font().pixelSize(), 13);
}

TEST_F(InfoRequestTest, PressedButtonsSendTheirEntriesToTheUnit) {
  const std::string file = dir.File("remote.txt");
  WriteBytes(file, Sjis("Acme TV2 1 CODE None 10*\r\n"
                        "Acme USER 2 DATA 照明 0102FE0123FF\r\n"));
  form->OperationPage.ComboTv.SetText("Acme");
  form->OperationPage.ComboExt.SetText("Acme");
  // The caption is checked right after this call without a separate sync, so Forward itself has to
  // bring the window up to date.
  window->link().Forward([&] { form->ReadRegistry(file); form->OperationPage.UserChange(); });
  auto* ext2 = window->findChild<QPushButton*>(QStringLiteral("Ext2"));
  ASSERT_NE(ext2, nullptr);
  EXPECT_EQ(ext2->text(), QStringLiteral("照明"));

  auto* tick = window->findChild<QTimer*>(QStringLiteral("Timer"));
  // Each session ends before the next button is pressed, and the log is read only after both.
  for (const char* button : {"TvPower", "Ext2"}) {
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !tick->isActive(); })) << button;
    EXPECT_EQ(Status(), QString()) << button;
  }
  const std::string log = ReadBytes(dir.File("sim.log"));
  EXPECT_NE(log.find("\"cmd\":\"10*\""), std::string::npos) << log;
  // The CODE entry is logged as written, while the DATA entry 0102FE0123FF goes out between "U99"
  // and "99#".
  EXPECT_NE(log.find("\"cmd\":\"U990102FE0123FF99#\""), std::string::npos) << log;
}

}  // namespace
}  // namespace zecon::test
