// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sessions over a real pseudo-terminal against the simulated unit: the
// form, the POSIX serial port and zeku17-sim, with the 100 ms tick driven by
// the clock as the program drives it.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/link/Commands.h"
#include "core/link/PosixSerialPort.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/SimProcess.h"

namespace zecon {
namespace {

class SimulatorSessionTest : public test::FormTest {
 protected:
  void Connect(std::vector<std::string> simArgs) {
    simArgs.push_back("--log");
    simArgs.push_back(LogPath());
    sim = std::make_unique<test::SimProcess>(std::move(simArgs));
    ASSERT_TRUE(sim->Running()) << sim->Error();
    std::string path = sim->TerminalPath();
    std::filesystem::create_directory(LockFolder());
    serial = std::make_unique<PosixSerialPort>([path](const std::string&) { return path; },
                                               std::vector<std::string>{LockFolder()});
    platform.serialOverride = serial.get();
    form = std::make_unique<TZeControll>(platform, profile);
  }

  // Ticks every 100 ms, as the view's timer does, until the session ends.
  int RunSession(int maxTicks = 200) {
    auto next = std::chrono::steady_clock::now();
    int ticks = 0;
    while (form->Timer.Enabled() && ticks < maxTicks) {
      // Like a timer, a late tick is not made up for by a burst of ticks.
      next = std::max(next, std::chrono::steady_clock::now()) + std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      form->Dispatch([&] { form->TimerInt(); });
      ++ticks;
    }
    return ticks;
  }

  // Whether the device is free again: another port, as another program would,
  // opens it past the flock and the lock file a holder keeps.
  bool DeviceFree() {
    PosixSerialPort other{[path = sim->TerminalPath()](const std::string&) { return path; },
                          std::vector<std::string>{LockFolder()}};
    const std::int16_t handle = other.OpenPort("COM1");
    if (handle < 0) return false;
    other.ClosePort(handle);
    return true;
  }

  std::string LogPath() const { return dir.File("sim.log"); }
  std::string LockFolder() const { return dir.File("lock"); }
  std::string Log() const { return test::ReadBytes(LogPath()); }

  std::unique_ptr<test::SimProcess> sim;
  std::unique_ptr<PosixSerialPort> serial;
};

TEST_F(SimulatorSessionTest, InformationReplyFillsTheDevicePage) {
  std::string reply = dir.File("reply.txt");
  std::ofstream(reply, std::ios::binary)
      << "ZEKU-17\r\nDATE 1996/05/12 SUN 21:05:33\r\nPASSWORD 1234\r\nRATIO +5\r\n"
         "RING TIME 08\r\nWAIT 0.5\r\nADJUST TIME = -1.5SEC\r\nTIMER\r\n";
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace", "--info-reply", reply}));
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  RunSession();
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(form->DevicePage.Zeku17Date.Text(), "1996/05/12");
  EXPECT_EQ(form->DevicePage.Zeku17Time.Text(), "21:05:33");
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "1234");
  EXPECT_EQ(form->DevicePage.Ratio.Text(), "5");
  EXPECT_EQ(form->DevicePage.AnsSec.Text(), "08");
  EXPECT_EQ(form->DevicePage.SendWait.Text(), "0.5");
  EXPECT_EQ(form->DevicePage.TimeAdjS.Text(), "-1.5");
  EXPECT_TRUE(DeviceFree());
}

TEST_F(SimulatorSessionTest, TimerScheduleWrittenIsReadBackWithItsDayWords) {
  ASSERT_NO_FATAL_FAILURE(Connect({}));  // paced at 9600 baud, as a real line
  form->Engine.InfoBuffer.Set("##999999#*0600**02#*100730**10**11**210730**12*");
  ASSERT_EQ(form->Engine.StartSession(script::kTimerText), 0);
  RunSession();
  ASSERT_EQ(Status(), "");
  form->DevicePage.GetSysClick(&form->TimerPage.GetSysTimer);
  RunSession();
  ASSERT_EQ(Status(), "");
  std::vector<std::string> lines;
  for (const auto& item : form->TimerPage.ListTimer.Items()) lines.push_back(test::U8(item));
  EXPECT_EQ(lines, (std::vector<std::string>{"06:00 02RAM 毎日", "07:30 10ROM 毎週日曜",
                                             "07:30 11ROM 毎週日曜", "07:30 12ROM 月～金"}));
}

TEST_F(SimulatorSessionTest, LearnedSignalIsReadBackAsTheWorkingSignal) {
  const std::string signal = "0A1B2C3DFE01234A5BFF";
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace", "--learn", signal}));
  form->Engine.CommandText.Set(command::kLearn);
  form->Engine.StartSession(script::kLearn);
  RunSession();
  form->Engine.CommandText.Set(command::kReadLearned);
  form->Engine.StartSession(script::kReceive);
  RunSession();
  EXPECT_EQ(Status(), "データ受信が終了しました");
  EXPECT_EQ(form->DataPage.WorkingSignal.View(), signal);
  EXPECT_EQ(test::U8(form->DataPage.SettingData.Caption()), "データ有");
}

// The whole way of a learned signal: learned and read back, corrected,
// registered by a press, saved, read again at the next start, and sent by the
// same press, byte for byte as the unit holds it after the correction.
TEST_F(SimulatorSessionTest, LearnedSignalGoesBackToTheUnitAfterRegistrationSaveAndRestart) {
  const std::string learned = "0A1B2C3DFE01234A5BFF";
  const std::string corrected = "0B1A2D3CFE0124495CFF";
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace", "--learn", learned}));
  form->TabbedNotebook1.SetPage(kPageData);
  form->Dispatch([&] { form->DataPage.LearnClick(); });
  RunSession();
  form->Dispatch([&] { form->DataPage.DataRecClick(); });
  RunSession();
  ASSERT_EQ(Status(), "データ受信が終了しました");
  ASSERT_EQ(form->DataPage.WorkingSignal.View(), learned);

  form->DataPage.Hosei.SetText("1");
  form->Dispatch([&] { form->DataPage.HoseiSetClick(); });
  ASSERT_EQ(form->DataPage.WorkingSignal.View(), corrected);

  form->DataPage.SettingId.SetItemIndex(0);
  form->DataPage.MakerBox.SetText("Acme");
  form->Dispatch([&] { form->DataPage.SettingClick(); });
  ASSERT_EQ(form->RegisterMode, 1);
  form->OperationPage.ComboTv.SetText("Acme");
  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  ASSERT_EQ(form->DataPage.ListBox.Items(), std::vector<std::string>{"Acme TV2 1 DATA None 0"});

  const std::string file = dir.File("remote.txt");
  platform.saveFiles.push_back(file);
  form->Dispatch([&] { form->KA1Click(); });
  form->Dispatch([&] { form->PutParam(); });
  form = std::make_unique<TZeControll>(platform, profile);
  form->Dispatch([&] { form->GetParam(); });
  ASSERT_EQ(form->DataPage.ListBox.Count(), 1);
  ASSERT_EQ(form->OperationPage.ComboTv.Text(), "Acme");

  form->Dispatch([&] { form->OperationPage.TvClick(&form->OperationPage.TvPower); });
  RunSession();
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(platform.exceptions.empty());
  const std::string log = Log();
  EXPECT_NE(log.find("\"cmd\":\"U99" + corrected + "99#\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"signal\":\"" + corrected + "\""), std::string::npos) << log;
}

TEST_F(SimulatorSessionTest, CodeReachesTheUnit) {
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace"}));
  form->Engine.CommandText.Set("10*");
  form->Engine.StartSession(script::kSendCode);
  RunSession();
  EXPECT_EQ(Status(), "");
  EXPECT_NE(Log().find("10*"), std::string::npos) << Log();
}

TEST_F(SimulatorSessionTest, SilentUnitTimesOutAndFreesThePort) {
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace", "--silent"}));
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  int ticks = RunSession();
  EXPECT_EQ(ticks, 51);
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  EXPECT_TRUE(DeviceFree());
  // The port is free again for the next session.
  EXPECT_EQ(form->Engine.StartSession(script::kSendCode), 0);
}

TEST_F(SimulatorSessionTest, ReplyThatComesTooLateTimesOutAndKeepsTheDevicePage) {
  // The handshake's "A" comes within the handshake wait, the information
  // reply long after the wait for its first character. (With --slow-reply
  // alone, the late answers to the repeated "Q"s would fill the reply.)
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace", "--slow-reply", "3000", "--unanswered-repeats"}));
  form->DevicePage.PassWord.SetText("9999");
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  RunSession();
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  EXPECT_NE(Log().find(R"("cmd":"I","kind":"information")"), std::string::npos)
      << "the unit took the command, so it was the reply that timed out: " << Log();
  EXPECT_EQ(form->DevicePage.PassWord.Text(), "9999");
  EXPECT_TRUE(DeviceFree());
}

TEST_F(SimulatorSessionTest, RefusedCommandShowsAsATimeoutAndTheNextSessionIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace"}));
  form->Engine.CommandText.Set("05#");  // memory 05 is empty
  form->Engine.StartSession(script::kSendCode);
  RunSession();
  EXPECT_EQ(Status(), "RS232C通信でタイムアウトが発生しました");
  EXPECT_NE(Log().find(R"("cmd":"05#","kind":"ram_code","error":"memory empty")"), std::string::npos)
      << Log();
  form->WriteStatus("");
  form->Engine.CommandText.Set("10*");
  form->Engine.StartSession(script::kSendCode);
  RunSession();
  EXPECT_EQ(Status(), "");
  EXPECT_NE(Log().find(R"("cmd":"10*")"), std::string::npos) << Log();
}

TEST_F(SimulatorSessionTest, PortHeldByAnotherProgramGivesOpenError) {
  ASSERT_NO_FATAL_FAILURE(Connect({"--no-pace"}));
  int holder = ::open(sim->TerminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  EXPECT_EQ(Status(), "COM1 open error!");
  EXPECT_FALSE(form->Timer.Enabled());
  ::close(holder);

  // A serial terminal program that keeps out of others' way by a lock file
  // only (process 1 always runs).
  const std::string lock =
      LockFolder() + "/LCK.." + std::filesystem::path(sim->TerminalPath()).filename().string();
  test::WriteBytes(lock, LockFileText(1));
  form->WriteStatus("");
  form->DevicePage.GetSysClick(&form->DevicePage.GetSys);
  EXPECT_EQ(Status(), "COM1 open error!");
  EXPECT_FALSE(form->Timer.Enabled());
}

}  // namespace
}  // namespace zecon
