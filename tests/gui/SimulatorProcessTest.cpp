// SPDX-License-Identifier: GPL-3.0-or-later
// `zecon --simulator` when the simulated unit goes away: the status line says
// so and no COM port leads to its terminal any more.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>

#include "FormLink.h"
#include "SimulatorProcess.h"
#include "core/link/Commands.h"
#include "core/link/PosixSerialPort.h"
#include "support/FormFixture.h"
#include "gui/GuiTestSupport.h"

namespace zecon::test {
namespace {

// Runs a real simulator process behind a form whose serial port finds its device through that
// process, then ends the process by a kill or by Stop() and compares what reaches the status line,
// the beeps and the port lookup.
class SimulatorProcessTest : public FormTest {
 protected:
  // Done here and not in a constructor because ASSERT_TRUE returns from its function; a failed
  // start also skips the test body.
  void SetUp() override {
    GuiApp();
    QString error;
    ASSERT_TRUE(sim.Start(QStringLiteral(ZECON_SIM_PATH), {QStringLiteral("--no-pace")}, error))
        << error.toStdString();
    platform.serialOverride = &serial;
    form = std::make_unique<TZeControll>(platform, profile);
    link = std::make_unique<gui::FormLink>(*form);
    sim.ReportEndTo(*link);
  }

  gui::SimulatorProcess sim;
  // The path is asked of sim at each lookup, so an ended simulator's terminal is not handed out
  // again.
  PosixSerialPort serial{[this](const std::string& comName) { return sim.DevicePath(comName); },
                         {dir.Path().string()}};
  std::unique_ptr<gui::FormLink> link;
};

TEST_F(SimulatorProcessTest, EndOfTheSimulatorIsShownAndItsTerminalNoLongerUsed) {
  const std::string pty = sim.PtyPath().toStdString();
  ASSERT_FALSE(pty.empty());
  EXPECT_EQ(sim.DevicePath("COM1"), pty);
  EXPECT_EQ(sim.DevicePath("COM5"), pty);
  EXPECT_EQ(sim.DevicePath("LPT1"), "");

  // SIGKILL cannot be caught, so the simulator gets no chance to announce its end.
  ASSERT_EQ(::kill(static_cast<pid_t>(sim.ProcessId()), SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return !Status().empty(); }));
  EXPECT_EQ(Status(), "シミュレーターが終了しました");
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(sim.DevicePath("COM1"), "");

  form->WriteStatus("");
  form->Engine.CommandText.Set("10*");
  EXPECT_EQ(form->Engine.StartSession(script::kSendCode), -1);
  EXPECT_EQ(Status(), "COM1 open error!");
}

TEST_F(SimulatorProcessTest, StoppingItAtExitSaysNothing) {
  sim.Stop();
  // Leaves time for a late report; checked at once, the status could be empty merely because
  // nothing had arrived yet.
  QTest::qWait(50);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(platform.beeps, 0);
  EXPECT_EQ(sim.DevicePath("COM1"), "");
}

}  // namespace
}  // namespace zecon::test
