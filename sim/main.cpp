// SPDX-License-Identifier: GPL-3.0-or-later
// zeku17-sim: the ZEKU-17 unit simulated behind a pseudo-terminal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LineLoop.h"
#include "Options.h"
#include "Pty.h"
#include "SignalText.h"
#include "Unit.h"
#include "UnitState.h"
#include "core/files/WholeFile.h"

namespace {

using namespace zecon::sim;

// Runs the simulated unit as a program: it gathers options, signal texts and the saved state,
// opens the pseudo-terminal, prints its path and hands over to the line loop until a signal stops
// it. Input is read before the terminal is opened, so a bad file ends the start early. The signal
// handler and the loop share only this pipe: the handler writes a byte to one end and the loop is
// given the other. The state is saved from a callback of the loop whenever the unit's revision has
// moved.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  // The handler can interrupt code that is about to read errno, and write() may change it.
  int saved = errno;
  char byte = 0;
  // The result can be ignored: if the pipe is full, it already holds bytes that tell the loop to
  // stop.
  [[maybe_unused]] ssize_t n = write(stopPipe[1], &byte, 1);
  errno = saved;
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file is no error here: copying nothing sets the fail bit of `buffer`, not of `in`,
  // and the text is just empty.
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  text = buffer.str();
  return true;
}

// The files of --info-reply and --learn-file hold a reply of at most the
// 3,000 bytes of the program's buffer, or a signal text of about 1,100: the
// limit only keeps a device or a huge file named by mistake from filling the
// memory, and leaves room for replies that are too long on purpose.
constexpr std::size_t kInputFileLimit = 1u << 20;

bool ReadInputFile(const std::string& path, std::string& text, std::string& error) {
  try {
    text = zecon::ReadWholeFile(path, kInputFileLimit);
    return true;
  } catch (const zecon::EFileReadError& e) {
    // Stands when the exception reports neither an exceeded limit nor a system error.
    std::string reason = "not a regular file";
    if (e.Refusal == zecon::TReadRefusal::TooLarge) {
      reason = "larger than the limit of " + std::to_string(e.Limit) + " bytes";
    } else if (e.Error != 0) {
      reason = std::strerror(e.Error);
    }
    error = "cannot read " + path + ": " + reason;
    return false;
  }
}

// Written beside the old file and renamed over it, so a failed save leaves the
// old state as it was.
bool SaveFile(const std::string& path, const std::string& text, std::string& error) {
  // In the same directory, because rename() works only within one file system; the process number
  // keeps two running simulators from sharing the file.
  std::string temp = path + ".tmp" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  // write() may take only part of the text, so the loop goes on from `done`. An interruption by a
  // signal is retried, other errors end the loop with `done` short of the size.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool ok = done == text.size() && fsync(fd) == 0;
  // close() stands first so that it runs even when writing has failed.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  // Built before unlink(), which could overwrite errno.
  error = "cannot save the state to " + path + ": " + std::strerror(errno);
  unlink(temp.c_str());
  return false;
}

// The signal texts that "L99" learns, from --learn and --learn-file.
bool LearnableSignals(const SimOptions& options, std::vector<std::string>& signals,
                      std::string& error) {
  // One check for both sources, so a bad text stops the start instead of turning up at a later
  // "L99". `where` names the source in the message.
  auto take = [&](std::string text, const std::string& where) {
    std::string problem = SignalTextProblem(text);
    if (!problem.empty()) {
      error = where + " is not a signal text: " + problem;
      return false;
    }
    signals.push_back(std::move(text));
    return true;
  };
  // Texts from --learn come before those from files, and "L99" goes through them in that order.
  for (const std::string& text : options.learn)
    if (!take(text, "--learn " + text.substr(0, 40))) return false;
  for (const std::string& path : options.learnFiles) {
    std::string content;
    if (!ReadInputFile(path, content, error)) return false;
    if (!take(LearnFileSignal(content), path)) return false;
  }
  return true;
}

// The status of an end after which the unit's state is not in its file.
constexpr int kExitStateNotKept = 3;

// 2 marks a failure to start; a loop that ends badly makes main() return 1.
int Fail(const std::string& message) {
  std::cerr << "zeku17-sim: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return Fail(error);
  if (options.help) {
    std::cout << HelpText();
    return 0;
  }
  if (options.version) {
    std::cout << "zeku17-sim " ZECON_VERSION_TEXT "\n";
    return 0;
  }

  UnitOptions unitOptions;
  unitOptions.faults = options.faults;
  if (!LearnableSignals(options, unitOptions.learnable, error)) return Fail(error);
  if (options.infoReplyFile) {
    std::string reply;
    if (!ReadInputFile(*options.infoReplyFile, reply, error)) return Fail(error);
    unitOptions.infoReply = std::move(reply);
  }
  Unit unit(std::move(unitOptions));

  if (options.stateFile) {
    std::string text;
    if (access(options.stateFile->c_str(), F_OK) == 0) {
      if (!ReadFile(*options.stateFile, text, error)) return Fail(error);
      UnitState state;
      // A state file we cannot read is left alone rather than overwritten.
      if (!ParseStateText(text, state, error))
        return Fail(*options.stateFile + ": " + error + "; not starting");
      unit.SetState(std::move(state));
    }
  }

  std::FILE* log = nullptr;
  if (options.logFile) {
    log = std::fopen(options.logFile->c_str(), "a");
    if (!log) return Fail("cannot open the log " + *options.logFile + ": " + std::strerror(errno));
    unit.SetLogSink([log](const std::string& line) {
      static bool reported = false;
      if ((std::fputs(line.c_str(), log) < 0 || std::fputc('\n', log) < 0 || std::fflush(log) != 0) &&
          !reported) {
        reported = true;
        std::cerr << "zeku17-sim: cannot write the log: " << std::strerror(errno) << "\n";
      }
    });
  }

  if (pipe(stopPipe) != 0) return Fail(std::string("pipe: ") + std::strerror(errno));
  fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Pty pty;
  if (!pty.Open(error)) return Fail(error);
  if (options.link && !PlaceLink(pty.SlavePath(), *options.link, error)) return Fail(error);
  std::cout << pty.SlavePath() << std::endl;

  std::uint64_t savedRevision = unit.Revision();
  LineConfig config;
  config.pace = options.pace;
  config.slowReplyMs = options.slowReplyMs;
  config.afterUnit = [&]() {
    if (!options.stateFile || unit.Revision() == savedRevision) return;
    std::string saveError;
    if (SaveFile(*options.stateFile, StateText(unit.State()), saveError)) {
      savedRevision = unit.Revision();
    } else {
      std::cerr << "zeku17-sim: " << saveError << "\n";
    }
  };
  LineLoop loop(pty, unit, config);
  bool ok = loop.Run(stopPipe[0]);

  // A state that the saves after its changes could not write gets one more
  // try; one that is still not written is said, and the status tells it.
  bool stateLost = false;
  if (options.stateFile && unit.Revision() != savedRevision) {
    std::string saveError;
    if (!SaveFile(*options.stateFile, StateText(unit.State()), saveError)) {
      stateLost = true;
      std::cerr << "zeku17-sim: " << saveError << "\n"
                << "zeku17-sim: the unit's state is not kept in " << *options.stateFile
                << ": its changes since the last save are lost\n";
    }
  }
  if (options.link) RemoveLink(pty.SlavePath(), *options.link);
  if (log) std::fclose(log);
  if (!ok) return 1;
  return stateLost ? kExitStateNotKept : 0;
}
