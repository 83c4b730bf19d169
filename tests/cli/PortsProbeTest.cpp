// SPDX-License-Identifier: GPL-3.0-or-later
// "zecon-cli ports" tells a device in use from a free one without opening
// it (an open raises DTR, which resets many boards): by the processes that
// hold it open and by lock files, and says "unknown" where it cannot see.
// Over pseudo-terminals of the test's own, which no process holds at first.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "CliRun.h"
#include "core/link/DeviceLock.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Pty.h"
#include "support/Unprivileged.h"
#include "core/text/Cp932.h"

namespace zecon {
namespace {

using nlohmann::json;

// Counts the opens of a file while it lives.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return watch_ >= 0; }
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        opens += (event->mask & IN_OPEN) != 0;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return opens;
  }

 private:
  int fd_;
  int watch_ = -1;
};

// A child process that holds the device open until it is ended.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char ok = fd >= 0 ? '1' : '0';
      (void)!write(ready[1], &ok, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char ok = '0';
    opened_ = read(ready[0], &ok, 1) == 1 && ok == '1';
    close(ready[0]);
  }
  ~Holder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Opened() const { return opened_; }

 private:
  pid_t pid_ = -1;
  bool opened_ = false;
};

class PortsProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    const std::string path = pty.Path();
    run.env.Devices = [path] { return std::vector<TSerialDevice>{{path, "", "", "", TPortState::Free, {}}}; };
    run.env.LockFolders = {locks.Path().string()};
  }
  // The device's state as "ports --json" gives it.
  std::string State() {
    const test::CliResult r = run({"--config", dir.File("ZeCon.ini"), "ports", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out)["devices"][0]["state"].get<std::string>();
  }

  test::BarePty pty;
  test::TempDir dir, locks;
  test::CliRun run;
};

TEST_F(PortsProbe, ADeviceAnotherProcessHoldsOpenIsInUseAndTheProbeNeverOpensIt) {
  OpenWatch watch(pty.Path());
  ASSERT_TRUE(watch.Ok());
  EXPECT_EQ(State(), "free");
  EXPECT_EQ(watch.Opens(), 0) << "the probe opened the free device";

  {
    Holder holder(pty.Path());
    ASSERT_TRUE(holder.Opened());
    EXPECT_EQ(watch.Opens(), 1) << "the holder's own open";
    EXPECT_EQ(State(), "in use");
    EXPECT_EQ(watch.Opens(), 0) << "the probe opened the held device";
  }
  EXPECT_EQ(State(), "free") << "free again once the holder has ended";
}

TEST_F(PortsProbe, ALockFileOfARunningProgramMakesItInUseAndOneOfAnEndedProgramDoesNot) {
  const std::string lock = locks.File("LCK.." + std::filesystem::path(pty.Path()).filename().string());
  test::WriteBytes(lock, LockFileText(1));
  EXPECT_EQ(State(), "in use");
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  test::WriteBytes(lock, LockFileText(ended));
  EXPECT_EQ(State(), "free");
  EXPECT_EQ(test::ReadBytes(lock), LockFileText(ended)) << "the probe removes nothing";
}

TEST_F(PortsProbe, WhereOtherUsersProcessesCannotBeSeenTheStateIsUnknown) {
  // Held by this (root) process, looked at as nobody, who may use the device
  // but cannot see root's open files.
  ASSERT_EQ(chmod(pty.Path().c_str(), 0666), 0);
  const int held = open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string path = pty.Path();
  EXPECT_TRUE(test::RunUnprivileged([&] {
    close(held);  // the child's copy: only the parent holds the device
    test::CliRun child;
    child.env.Devices = [path] { return std::vector<TSerialDevice>{{path, "", "", "", TPortState::Free, {}}}; };
    child.env.LockFolders = {};
    const test::CliResult r = child({"--config", "/nonexistent/ZeCon.ini", "ports", "--json"});
    return r.status == 0 && json::parse(r.out)["devices"][0]["state"] == "unknown";
  }));
  close(held);
}

TEST_F(PortsProbe, APortPathOfTheSettingsInShiftJisGivesValidJson) {
  // The settings file is CP932: a Japanese folder name is no UTF-8 as it stands.
  test::WriteBytes(dir.File("ZeCon.ini"), "[Ports]\r\nCOM1=" + Sjis("/dev/シリアル") + "\r\nCOM2=/dev/\xff\xfe\r\n");
  const test::CliResult r = run({"--config", dir.File("ZeCon.ini"), "ports", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json data = json::parse(r.out);
  EXPECT_EQ(data["ports"][0]["path"], "/dev/シリアル");
  EXPECT_EQ(data["ports"][0]["state"], "missing");
  EXPECT_EQ(data["ports"][1]["name"], "COM2");

  const test::CliResult text = run({"--config", dir.File("ZeCon.ini"), "ports"});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("COM1\t/dev/シリアル\tmissing\n"), std::string::npos) << text.out;
}

TEST_F(PortsProbe, ADevicePathThatIsNoUtf8GivesValidJson) {
  run.env.Devices = [] { return std::vector<TSerialDevice>{{"/dev/tty\xff", "\x80vendor", "", "", TPortState::Free, {}}}; };
  const test::CliResult r = run({"--config", dir.File("ZeCon.ini"), "ports", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json device = json::parse(r.out)["devices"][0];
  EXPECT_EQ(device["path"], "/dev/tty\xef\xbf\xbd");
  EXPECT_EQ(device["vendor"], "\xef\xbf\xbdvendor");
  // What udev does not know is null, as every absent value of the JSON.
  EXPECT_EQ(device["model"], nullptr);
  EXPECT_EQ(device["serial"], nullptr);
}

TEST_F(PortsProbe, AnExceptionNoCommandExpectedEndsInAMessageAndStatusFive) {
  run.env.Devices = []() -> std::vector<TSerialDevice> { throw std::runtime_error("udev went away"); };
  const test::CliResult r = run({"--config", dir.File("ZeCon.ini"), "ports"});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "zecon-cli: unexpected error: udev went away\n");
}

}  // namespace
}  // namespace zecon
