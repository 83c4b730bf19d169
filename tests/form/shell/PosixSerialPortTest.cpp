// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX serial port against pseudo-terminals: the test holds the master
// end and watches what the port does to the line.
#include "core/link/PosixSerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/PortPaths.h"
#include "core/settings/ProfileFile.h"
#include "support/CallFaults.h"
#include "support/Files.h"
#include "support/FormFixture.h"
#include "support/Pty.h"

namespace zecon {
namespace {

using test::Pty;

// Counts the entries of /proc/self/fd, skipping "." and "..". The descriptor opendir itself uses
// is counted too, but equally in each call, so two results can be compared. The result is 0 if the
// folder cannot be opened.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(dir)) count += e->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// Byte i has the value i, from 0 to 255. The string is sized up front because it contains a NUL,
// which would end a C string.
std::string EveryByteValue() {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
  return bytes;
}

// A text long enough that the pseudo-terminal cannot take it at once (these
// machines take about 20 KB), with a pattern that shows loss or reordering.
std::string LongText(std::size_t size) {
  // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern so that a lost block of that
  // size shows. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return text;
}

// Each test gets a pseudo-terminal reachable as COM1, a lock folder of its own and a port using
// both. Tests add further names to paths_ as they need them.
class PosixSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a terminal.
    ASSERT_TRUE(pty_.Ok());
    paths_["COM1"] = pty_.Path();
  }

  // The lambda looks in paths_ at each call, so names added after port_ was built are found too.
  // An unknown name gives an empty path. It captures this, so it must not outlive the fixture.
  PosixSerialPort::Resolver Resolver() {
    return [this](const std::string& name) {
      auto it = paths_.find(name);
      return it == paths_.end() ? std::string() : it->second;
    };
  }

  // Where this test's lock files go: the system's folders are not the tests' business.
  std::vector<std::string> LockFolders() const { return {lockDir_.Path().string()}; }
  // The lock file of the fixture's terminal: "LCK.." and the device's own name.
  std::string LockPath() const {
    return lockDir_.File("LCK.." + std::filesystem::path(pty_.Path()).filename().string());
  }

  Pty pty_;
  std::map<std::string, std::string> paths_;
  test::TempDir lockDir_;
  // Declared last on purpose: its initializer reads lockDir_, and being destroyed first it can
  // still release its device and lock file while the terminal and the folder exist.
  PosixSerialPort port_{Resolver(), LockFolders()};
};

// COMn maps to ttyS(n-1) for n from 1 to 5; anything else, such as COM12 or a bare COM, gives an
// empty path.
TEST(DefaultDevicePathTest, MapsComOneToFiveOnly) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyS2"}, {"COM5", "/dev/ttyS4"},
      {"COM0", ""},           {"COM6", ""},           {"COM12", ""},
      {"COM", ""},            {"", ""},               {"LPT1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultDevicePath(c.name), c.path) << c.name;
}

TEST_F(PosixSerialPortTest, OpenSetsRaw9600EightNOneWithHardwareFlow) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  // Terminal settings belong to the device and not to a descriptor, so the slave end shows what
  // OpenPort set through its own.
  const termios t = pty_.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  // CREAD enables the receiver and CLOCAL makes the terminal ignore the carrier line, while
  // CRTSCTS leaves the pace of output to CTS.
  EXPECT_EQ(t.c_cflag & (CRTSCTS | CLOCAL | CREAD), static_cast<tcflag_t>(CRTSCTS | CLOCAL | CREAD));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  // With VMIN and VTIME both 0 a read returns at once with whatever has arrived, possibly nothing.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);

  // Every byte value crosses unchanged both ways: no translation, no echo,
  // no XON/XOFF.
  const std::string bytes = EveryByteValue();
  ASSERT_TRUE(pty_.SendToPort(bytes));
  std::string read;
  char chunk[64];
  // Input may come in pieces, and with 64-byte chunks the 256 bytes need at least four reads. The
  // wait ends the loop if bytes are lost.
  while (read.size() < bytes.size() && pty_.WaitForPortInput()) {
    const int n = port_.ReadPort(h, chunk, sizeof chunk);
    ASSERT_GE(n, 0);
    read.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(port_.WritePort(h, bytes.data(), static_cast<int>(bytes.size())), 256);
  EXPECT_EQ(pty_.Receive(bytes.size(), port_, h), bytes);
  EXPECT_EQ(port_.ClosePort(h), 0);
}

// Each case is refused for a different reason: no path, no such device, not a terminal, already
// open here, locked by another. After each one the descriptor count must be what it was, and the
// returned code must not work as a handle.
TEST_F(PosixSerialPortTest, OpenFailsWithoutLeavingAnythingOpen) {
  char fileName[] = "/tmp/zecon-not-a-tty-XXXXXX";
  // mkstemp fills in the X characters in place, so the name has to be a writable array. Only the
  // file's name is needed afterwards.
  const int file = mkstemp(fileName);
  ASSERT_GE(file, 0);
  close(file);
  paths_["COM2"] = "/nonexistent/ttyZ9";
  paths_["COM4"] = fileName;
  // The same device a second time in this program, and held by another.
  const std::int16_t mine = port_.OpenPort("COM1");
  ASSERT_GE(mine, 0);
  Pty other;
  ASSERT_TRUE(other.Ok());
  paths_["COM5"] = other.Path();
  const int holder = open(other.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // A lock taken through a separate open conflicts with the port's lock just as one from another
  // process would.
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  const termios before = other.SlaveSettings();

  const struct {
    const char* name;
    std::int16_t result;
  } cases[] = {
      {"COM9", PosixSerialPort::kNoSuchPort},
      {"COM2", PosixSerialPort::kNoSuchPort},
      {"COM4", PosixSerialPort::kCannotSetUp},
      {"COM1", PosixSerialPort::kPortInUse},
      {"COM5", PosixSerialPort::kPortInUse},
  };
  // Counted after the port, the second terminal and the holder were opened, so the baseline
  // includes them and any increase is a leak from a refused open.
  const int descriptors = OpenDescriptors();
  for (const auto& c : cases) {
    const std::int16_t h = port_.OpenPort(c.name);
    EXPECT_EQ(h, c.result) << c.name;
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.name;
    EXPECT_EQ(port_.ClosePort(h), PosixSerialPort::kBadHandle) << c.name;
  }
  // The refused port keeps its settings, and opens once it is let go.
  const termios after = other.SlaveSettings();
  // A refused open must not have switched the holder's device to raw mode or changed its speed.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  close(holder);
  const std::int16_t h = port_.OpenPort("COM5");
  EXPECT_GE(h, 0);
  // COM1 is still open under the first handle, so the new one has to differ.
  EXPECT_NE(h, mine);
  unlink(fileName);
}

// WritePort accepts the whole text although the terminal cannot; the rest waits in the port's
// queue and goes out while Receive collects it.
TEST_F(PosixSerialPortTest, LongTextGoesOutWholeAndInOrder) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  const std::string text = LongText(100000);
  EXPECT_EQ(port_.WritePort(h, text.data(), static_cast<int>(text.size())),
            static_cast<int>(text.size()));
  // A second argument of 0 asks for the bytes still waiting to go out. The terminal may have taken
  // some already, so only a range can be checked.
  const int queued = port_.PortQueue(h, 0);
  EXPECT_GT(queued, 0);
  EXPECT_LE(queued, static_cast<int>(text.size()));
  // A second text queues behind the first.
  EXPECT_EQ(port_.WritePort(h, "END", 3), 3);
  const std::string got = pty_.Receive(text.size() + 3, port_, h);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not 100,000 bytes.
  EXPECT_TRUE(got == text + "END") << "received " << got.size() << " bytes";
  EXPECT_EQ(port_.PortQueue(h, 0), 0);
}

// Output stopped on the line (as CTS off would) keeps every byte in the
// program's queue, so the count is exact.
TEST_F(PosixSerialPortTest, QueueCountHoldsWhileLineIsStopped) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  // TCOOFF suspends output on the terminal, so nothing written from here on leaves until TCOON.
  ASSERT_EQ(tcflow(pty_.Slave(), TCOOFF), 0);
  EXPECT_EQ(port_.WritePort(h, "Q", 1), 1);
  EXPECT_EQ(port_.PortQueue(h, 0), 1);
  // Asked twice to show that counting does not change the queue.
  EXPECT_EQ(port_.PortQueue(h, 0), 1);
  const std::string text = LongText(30000);
  port_.WritePort(h, text.data(), static_cast<int>(text.size()));
  // The waiting "Q" plus the 30000 new bytes.
  EXPECT_EQ(port_.PortQueue(h, 0), 30001);
  // A zero or negative count writes nothing and is no error, even with a valid handle.
  for (int count : {0, -1}) {
    EXPECT_EQ(port_.WritePort(h, "xx", count), 0);
    EXPECT_EQ(port_.PortQueue(h, 0), 30001);
  }
  ASSERT_EQ(tcflow(pty_.Slave(), TCOON), 0);
  EXPECT_EQ(pty_.Receive(30001, port_, h), "Q" + text);
  EXPECT_EQ(port_.PortQueue(h, 0), 0);
}

TEST_F(PosixSerialPortTest, ReadTakesWhatArrivedAndLeavesBufferOtherwise) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  char buffer[8];
  for (int count : {8, 1, 0, -3}) {
    // The fill value reveals any byte ReadPort touches when there is nothing to read or the count
    // is 0 or negative.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(port_.ReadPort(h, buffer, count), 0) << count;
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 0x5A)) << count;
  }
  ASSERT_TRUE(pty_.SendToPort("A"));
  // Delivery through the pseudo-terminal is not immediate, so the test waits before it counts the
  // input.
  ASSERT_TRUE(pty_.WaitForPortInput());
  EXPECT_EQ(port_.PortQueue(h, 1), 1);
  // The selector need not be 1 for input: 7 gives the same count.
  EXPECT_EQ(port_.PortQueue(h, 7), 1);
  EXPECT_EQ(port_.ReadPort(h, buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], 'A');
  EXPECT_EQ(std::string(buffer + 1, 7), std::string(7, 0x5A));
  EXPECT_EQ(port_.PortQueue(h, 1), 0);
  EXPECT_EQ(port_.ReadPort(h, buffer, sizeof buffer), 0);
}

// Both queues are filled first, 500 bytes of output held by the stopped line and one byte of
// input, so the zeros after the flush mean something.
TEST_F(PosixSerialPortTest, FlushDiscardsBothQueues) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  ASSERT_EQ(tcflow(pty_.Slave(), TCOOFF), 0);
  const std::string text = LongText(500);
  port_.WritePort(h, text.data(), static_cast<int>(text.size()));
  ASSERT_TRUE(pty_.SendToPort("A"));
  ASSERT_TRUE(pty_.WaitForPortInput());
  EXPECT_EQ(port_.PortQueue(h, 0), 500);
  EXPECT_EQ(port_.PortQueue(h, 1), 1);

  EXPECT_EQ(port_.FlushPort(h), 0);
  EXPECT_EQ(port_.PortQueue(h, 0), 0);
  EXPECT_EQ(port_.PortQueue(h, 1), 0);
  char c = 0;
  EXPECT_EQ(port_.ReadPort(h, &c, 1), 0);
  // Once the line moves again only what was written after the flush arrives.
  ASSERT_EQ(tcflow(pty_.Slave(), TCOON), 0);
  port_.WritePort(h, "AB", 2);
  // Any flushed byte still on its way would arrive ahead of "AB" and fail the comparison.
  EXPECT_EQ(pty_.Receive(2, port_, h), "AB");
}

// The observer hears what the line took, when it took it, and what was
// read: output held back shows once it leaves, output flushed before it
// left never shows.
TEST_F(PosixSerialPortTest, TheObserverIsToldWhatTheLineTookAndWhatWasRead) {
  using Direction = PosixSerialPort::TDirection;
  std::string written, read;
  // The observer appends to two local strings, chosen by direction, so each holds the whole
  // traffic one way however it was split into calls.
  port_.SetObserver([&](Direction direction, std::string_view bytes) {
    (direction == Direction::Written ? written : read).append(bytes);
  });
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  ASSERT_EQ(tcflow(pty_.Slave(), TCOOFF), 0);
  const std::string text = LongText(500);
  port_.WritePort(h, text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(port_.PortQueue(h, 0), 500);
  EXPECT_EQ(written, "") << "nothing left yet";
  EXPECT_EQ(port_.FlushPort(h), 0);
  ASSERT_EQ(tcflow(pty_.Slave(), TCOON), 0);
  port_.WritePort(h, "Q", 1);
  EXPECT_EQ(pty_.Receive(1, port_, h), "Q");
  EXPECT_EQ(written, "Q") << "the flushed text never went out";

  ASSERT_EQ(tcflow(pty_.Slave(), TCOOFF), 0);
  port_.WritePort(h, "U99", 3);
  // WritePort has accepted "U99", but the observer reports only what the line took, so nothing is
  // added yet.
  EXPECT_EQ(written, "Q");
  ASSERT_EQ(tcflow(pty_.Slave(), TCOON), 0);
  EXPECT_EQ(pty_.Receive(3, port_, h), "U99");
  EXPECT_EQ(written, "QU99") << "held back, it shows when it leaves";

  const std::string bytes = EveryByteValue();
  ASSERT_TRUE(pty_.SendToPort(bytes));
  std::string got;
  char chunk[64];
  while (got.size() < bytes.size() && pty_.WaitForPortInput()) {
    const int n = port_.ReadPort(h, chunk, sizeof chunk);
    ASSERT_GE(n, 0);
    got.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(read, bytes);
  // port_ outlives this function and its observer refers to the local strings, so the port is
  // closed while they still exist.
  EXPECT_EQ(port_.ClosePort(h), 0);
}

TEST_F(PosixSerialPortTest, EachNameOpensItsOwnDevice) {
  Pty third;
  ASSERT_TRUE(third.Ok());
  paths_["COM3"] = third.Path();
  const std::int16_t one = port_.OpenPort("COM1");
  const std::int16_t three = port_.OpenPort("COM3");
  ASSERT_GE(one, 0);
  ASSERT_GE(three, 0);
  EXPECT_NE(one, three);
  const termios settings = third.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&settings), B9600);
  // Written in the reverse order of opening, so that a mix-up of handles and devices would show.
  port_.WritePort(three, "three", 5);
  port_.WritePort(one, "one", 3);
  EXPECT_EQ(third.Receive(5, port_, three), "three");
  EXPECT_EQ(pty_.Receive(3, port_, one), "one");
}

TEST_F(PosixSerialPortTest, CloseLetsGoAndLaterCallsAreRefused) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  // While open, another program is kept out: by the lock, and (unless it is
  // root) already at its open.
  const int other = open(pty_.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A terminal in exclusive mode refuses further opens with EBUSY, but not those of root. Under
  // root the open succeeds and only the lock check below applies.
  if (geteuid() != 0) {
    EXPECT_TRUE(other < 0 && errno == EBUSY);
  }
  if (other >= 0) {
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
  }
  EXPECT_EQ(port_.ClosePort(h), 0);
  // Both are gone with the close.
  const int probe = open(pty_.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A successful open shows that exclusive mode is off, and the flock after it that the lock is
  // gone. The probe is closed again so that its own lock does not block the last OpenPort.
  ASSERT_GE(probe, 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);

  char buffer[4] = {'k', 'e', 'e', 'p'};
  const std::int16_t tooHigh = static_cast<std::int16_t>(PosixSerialPort::kMaxPorts);
  // Covers a handle that was valid until its close, negative values, the first index past the
  // table (valid handles run from 0 to kMaxPorts - 1) and both ends of the 16-bit range.
  for (std::int16_t bad : {h, std::int16_t{-1}, std::int16_t{-32768}, tooHigh,
                           std::int16_t{32767}}) {
    EXPECT_EQ(port_.ClosePort(bad), PosixSerialPort::kBadHandle) << bad;
    EXPECT_EQ(port_.WritePort(bad, "x", 1), PosixSerialPort::kBadHandle) << bad;
    EXPECT_EQ(port_.ReadPort(bad, buffer, 4), PosixSerialPort::kBadHandle) << bad;
    EXPECT_EQ(port_.FlushPort(bad), PosixSerialPort::kBadHandle) << bad;
    EXPECT_EQ(port_.PortQueue(bad, 0), PosixSerialPort::kBadHandle) << bad;
  }
  // A refused read must not write into the caller's buffer.
  EXPECT_EQ(std::string(buffer, 4), "keep");
  EXPECT_GE(port_.OpenPort("COM1"), 0);
}

TEST_F(PosixSerialPortTest, TableFillsThenRefusesAndDestructorReleasesAll) {
  std::vector<std::unique_ptr<Pty>> ptys;
  auto port = std::make_unique<PosixSerialPort>(Resolver(), LockFolders());
  // The <= is deliberate: it makes one terminal more than the table has places, for the open that
  // must be refused.
  for (std::size_t i = 0; i <= PosixSerialPort::kMaxPorts; ++i) {
    ptys.push_back(std::make_unique<Pty>());
    ASSERT_TRUE(ptys.back()->Ok());
    paths_["P" + std::to_string(i)] = ptys.back()->Path();
  }
  for (std::size_t i = 0; i < PosixSerialPort::kMaxPorts; ++i) {
    // Handles are table indexes given out from 0 upwards.
    EXPECT_EQ(port->OpenPort("P" + std::to_string(i)), static_cast<std::int16_t>(i));
  }
  const std::string last = "P" + std::to_string(PosixSerialPort::kMaxPorts);
  EXPECT_EQ(port->OpenPort(last), PosixSerialPort::kTooManyPorts);
  EXPECT_EQ(port->ClosePort(3), 0);
  // The place just freed is used again, so the same number comes back for a different device.
  EXPECT_EQ(port->OpenPort(last), 3);

  // No port was closed by hand except number 3, so the free devices found below are the
  // destructor's work.
  port.reset();
  for (const auto& pty : ptys) {
    const int probe = open(pty->Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(probe, 0) << pty->Path();
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << pty->Path();
    close(probe);
  }
}

// A process id that no process has any more.
pid_t EndedProcessId() {
  // waitpid matters here: until it is reaped, an ended child still occupies its process id. The
  // child leaves by _exit so that it does not run the test program's exit handlers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// The four raw bytes of the number in this machine's byte order, with no newline.
std::string BinaryPid(std::int32_t pid) {
  return std::string(reinterpret_cast<const char*>(&pid), sizeof pid);
}

// Text may have blanks around the number; 0 stands for no usable process id, including negative
// and overflowing numbers. Length alone does not mark the binary form: "1234" and "abc\n" are four
// bytes too, yet the first is read as text and the second yields 0.
TEST(LockFilePidTest, ReadsTheFormsSerialProgramsWrite) {
  const struct {
    std::string bytes;
    pid_t pid;
  } cases[] = {
      {"      1234\n", 1234}, {"1234\n", 1234},        {"1234", 1234},
      {" 77 \n", 77},         {BinaryPid(4321), 4321},  {BinaryPid(-1), 0},
      {"", 0},                {"\n", 0},                {"abc\n", 0},
      {"12a\n", 0},           {"-5\n", 0},              {"99999999999\n", 0},
      {"1 2\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LockFilePid(c.bytes), c.pid) << '"' << c.bytes << '"';
  // The number is right-aligned in ten columns: six blanks and 1234, then a newline.
  EXPECT_EQ(LockFileText(1234), "      1234\n");
  EXPECT_EQ(LockFilePid(LockFileText(getpid())), getpid());
}

TEST_F(PosixSerialPortTest, OpenPortHoldsItsLockFileUntilItCloses) {
  // Opened by a symlink, locked by the device's own name.
  const std::string link = lockDir_.File("zeku17");
  // The link has a different file name from the device, so a lock named after the path as given
  // would not be found at LockPath().
  ASSERT_EQ(symlink(pty_.Path().c_str(), link.c_str()), 0);
  paths_["COM2"] = link;
  const std::int16_t h = port_.OpenPort("COM2");
  ASSERT_GE(h, 0);
  EXPECT_EQ(test::ReadBytes(LockPath()), LockFileText(getpid()));
  // Another port object of this program is kept out by the lock file too.
  PosixSerialPort other(Resolver(), LockFolders());
  // The lock names this very process, which is running, so it counts as held even for a second
  // port object in the same program.
  EXPECT_EQ(other.OpenPort("COM1"), PosixSerialPort::kPortInUse);
  EXPECT_TRUE(std::filesystem::exists(LockPath())) << "a refused open leaves the holder's lock";
  EXPECT_EQ(port_.ClosePort(h), 0);
  EXPECT_FALSE(std::filesystem::exists(LockPath()));
  const std::int16_t again = other.OpenPort("COM1");
  EXPECT_GE(again, 0);
  other.ClosePort(again);
}

struct LockCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  // A function and not a string, so that the bytes are made when the test runs; the ended-process
  // cases fork, which should not happen while tests are being registered.
  std::string (*bytes)();  // what the other program's lock file holds
  bool refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LockCase. Without it a case would be printed as raw bytes.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockFileTest : public PosixSerialPortTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockFileTest, RunningHolderRefusesThePortAndAnEndedOneIsReplaced) {
  const LockCase& c = GetParam();
  // Called once and kept: a second call could fork again and name a different process.
  const std::string bytes = c.bytes();
  test::WriteBytes(LockPath(), bytes);
  const termios before = pty_.SlaveSettings();
  const std::int16_t h = port_.OpenPort("COM1");
  if (c.refused) {
    EXPECT_EQ(h, PosixSerialPort::kPortInUse);
    EXPECT_EQ(test::ReadBytes(LockPath()), bytes) << "another program's lock stays as it was";
    const termios after = pty_.SlaveSettings();
    // The lock file is respected before the device is reconfigured, so the settings are as they
    // were.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    return;
  }
  ASSERT_GE(h, 0);
  // The ended holder's file is replaced by one naming this process, and closing the port removes
  // that one.
  EXPECT_EQ(test::ReadBytes(LockPath()), LockFileText(getpid()));
  port_.ClosePort(h);
  EXPECT_FALSE(std::filesystem::exists(LockPath()));
}

// Garbage and an empty file name no process that could be proved ended, so both refuse the port
// like a running holder. Only a process id that is no longer in use lets the lock be replaced.
INSTANTIATE_TEST_SUITE_P(
    Holders, LockFileTest,
    // Process 1 always runs.
    ::testing::Values(
        LockCase{"RunningInUsualForm", [] { return LockFileText(1); }, true},
        LockCase{"RunningInBinaryForm", [] { return BinaryPid(1); }, true},
        LockCase{"NamingNobody", [] { return std::string("garbage\n"); }, true},
        LockCase{"BeingWritten", [] { return std::string(); }, true},
        LockCase{"EndedInUsualForm", [] { return LockFileText(EndedProcessId()); }, false},
        LockCase{"EndedInShortForm", [] { return std::to_string(EndedProcessId()) + "\n"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The lock-folder entries whose name begins with `prefix`.
std::vector<std::string> EntriesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the start of the name.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

TEST_F(PosixSerialPortTest, AKillWhileTheLockIsWrittenLeavesNoEmptyLockBehind) {
  // The child is killed as it links its temporary file into place as the
  // lock: the point where an empty lock used to be left.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set in the child only, so the parent's later OpenPort can link its lock normally.
    test::KillAtCall({test::TCall::Link, lockDir_.File("LTMP."), 1});
    DeviceLock lock;
    lock.Acquire(pty_.Path(), LockFolders());
    // Reached only if the kill did not happen; the normal exit then fails the WIFSIGNALED check in
    // the parent.
    _exit(0);
  }
  int status = 0;
  // Reaping the child also frees its process id; as a zombie it would still look like an existing
  // process to the open below.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the kill point was never reached";
  EXPECT_FALSE(std::filesystem::exists(LockPath())) << "no lock, empty or not, appeared";
  const std::vector<std::string> temporaries = EntriesStartingWith(lockDir_.Path(), "LTMP.");
  ASSERT_EQ(temporaries.size(), 1u) << "the child's complete temporary file";
  // The text is finished under the temporary name before the link gives it the lock's name, so a
  // lock file that appears this way is never half written.
  EXPECT_EQ(test::ReadBytes(lockDir_.File(temporaries[0])), LockFileText(child)) << "complete before it is linked";
  const std::int16_t h = port_.OpenPort("COM1");
  EXPECT_GE(h, 0) << "the port is not blocked";
  port_.ClosePort(h);
  EXPECT_TRUE(std::filesystem::is_empty(lockDir_.Path())) << "the killed writer's temporary file is removed too";
}

TEST_F(PosixSerialPortTest, AnOpenLeavesOnlyTheLockItPlacedAndNoTemporaryFile) {
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0);
  EXPECT_EQ(test::ReadBytes(LockPath()), LockFileText(getpid()));
  // The mask drops the file type and keeps the permission bits: writable by the owner, readable by
  // the group and others.
  EXPECT_EQ(std::filesystem::status(LockPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644))
      << "other programs can read who holds the port";
  EXPECT_TRUE(EntriesStartingWith(lockDir_.Path(), "LTMP.").empty());
  port_.ClosePort(h);
  EXPECT_TRUE(std::filesystem::is_empty(lockDir_.Path()));
}

TEST_F(PosixSerialPortTest, AnEmptyLockIsRespectedWhileYoungAndTakenOverOnceOld) {
  test::WriteBytes(LockPath(), "");
  EXPECT_EQ(port_.OpenPort("COM1"), PosixSerialPort::kPortInUse) << "it may be being written just now";
  EXPECT_EQ(port_.LastOpenFailure().LockFile, LockPath());
  // An empty file names nobody, so the failure gives the lock file's path but 0 as the holder.
  EXPECT_EQ(port_.LastOpenFailure().HolderPid, 0);

  // Access time and modification time, in the order utimensat expects, both 60 seconds beyond the
  // grace period so that the result does not hang on the exact limit.
  const timespec old[2] = {{time(nullptr) - kEmptyLockGraceSeconds - 60, 0},
                           {time(nullptr) - kEmptyLockGraceSeconds - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, LockPath().c_str(), old, 0), 0);
  const std::int16_t h = port_.OpenPort("COM1");
  ASSERT_GE(h, 0) << "an empty lock that old was left by a killed writer";
  EXPECT_EQ(test::ReadBytes(LockPath()), LockFileText(getpid()));
  port_.ClosePort(h);

  // An old lock that names a running program still counts.
  test::WriteBytes(LockPath(), LockFileText(1));
  ASSERT_EQ(utimensat(AT_FDCWD, LockPath().c_str(), old, 0), 0);
  // Age counts only for an empty lock; process 1 is running, so this one holds however old it is.
  EXPECT_EQ(port_.OpenPort("COM1"), PosixSerialPort::kPortInUse);
}

// Three-wire cables and adapters that report DSR off: output may not wait
// for lines that never come on.
TEST_F(PosixSerialPortTest, TheHandshakeOfEachPortDecidesTheHardwareFlowControl) {
  // What the settings file says, through the resolvers the program uses.
  test::TempDir dir;
  ProfileFile profile(dir.File("ZeCon.ini"));
  test::WriteBytes(profile.Path(), "[Ports]\r\nCOM1=" + pty_.Path() + "\r\nCOM1Handshake=none\r\nCOM2=" +
                                       pty_.Path() + "\r\n");
  // Both names lead to the same terminal; only COM1 has a handshake line, so COM2 shows the
  // default, which is flow control on.
  PosixSerialPort port(PortSettingsOf(profile), LockFolders());
  // COM1 comes again after COM2 to show that each open applies its own setting and not the one
  // left by the previous name.
  for (const auto& [name, flow] : {std::pair{"COM1", false}, std::pair{"COM2", true}, std::pair{"COM1", false}}) {
    // Left on by whoever used the device before.
    termios before = pty_.SlaveSettings();
    // Switched on beforehand, so that "none" has to clear the flag and cannot pass by leaving it
    // untouched.
    before.c_cflag |= CRTSCTS;
    ASSERT_EQ(tcsetattr(pty_.Slave(), TCSANOW, &before), 0);

    const std::int16_t h = port.OpenPort(name);
    ASSERT_GE(h, 0) << name;
    const termios t = pty_.SlaveSettings();
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, flow) << name;
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << name;
    ASSERT_EQ(port.WritePort(h, "Q", 1), 1);
    EXPECT_EQ(pty_.Receive(1, port, h), "Q") << name;
    // The next name opens the same device, which would be refused while this handle is open.
    port.ClosePort(h);
  }
}

TEST_F(PosixSerialPortTest, InUseByALockFileNamesTheFileAndTheHoldersProcess) {
  test::WriteBytes(LockPath(), LockFileText(1));
  EXPECT_EQ(port_.OpenPort("COM1"), PosixSerialPort::kPortInUse);
  const TOpenFailure& failure = port_.LastOpenFailure();
  EXPECT_EQ(failure.LockFile, LockPath());
  EXPECT_EQ(failure.HolderPid, 1);
  // The text joins the device path, the reason, the lock file and the holder's process id.
  EXPECT_EQ(OpenFailureText(failure),
            pty_.Path() + ": 他のプログラムが使用中です (ロックファイル " + LockPath() + "、プロセス 1)");
}

TEST_F(PosixSerialPortTest, LockFoldersAreSeenOnceAndThoseThatTakeNoLockArePassedOver) {
  test::TempDir second;
  const std::string alias = second.File("alias");
  ASSERT_EQ(symlink(lockDir_.Path().c_str(), alias.c_str()), 0);
  // The alias is the lock folder again under another name. Treated as a separate folder it would
  // already contain the lock just placed, and the port would refuse itself. The folder that does
  // not exist is skipped.
  PosixSerialPort port(Resolver(), {second.File("missing"), lockDir_.Path().string(), alias});
  const std::int16_t h = port.OpenPort("COM1");
  ASSERT_GE(h, 0);
  EXPECT_EQ(test::ReadBytes(LockPath()), LockFileText(getpid()));
  port.ClosePort(h);
  EXPECT_FALSE(std::filesystem::exists(LockPath()));

  // A running program's lock in any one of the folders counts.
  const std::string lockName = std::filesystem::path(LockPath()).filename().string();
  // Only the second folder holds the foreign lock, so the port first places its own in the first
  // folder and then has to undo that when it meets this one.
  test::WriteBytes(second.File(lockName), LockFileText(1));
  PosixSerialPort both(Resolver(), {lockDir_.Path().string(), second.Path().string()});
  EXPECT_EQ(both.OpenPort("COM1"), PosixSerialPort::kPortInUse);
  EXPECT_FALSE(std::filesystem::exists(LockPath())) << "the lock placed in the first folder is taken back";
}

}  // namespace
}  // namespace zecon
