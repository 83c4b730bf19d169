// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's irsend and irw (package lirc) run from a test: their output read
// whole, or read until it holds a text. Used against the lircd socket, both
// the listener alone and the whole service.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zecon::test {

struct TTool {
  int status = -1;
  std::string out, err;
};

// A program of the lirc package, run to its end; its output read whole.
class Tool {
 public:
  explicit Tool(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Tool() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  // Reads standard output until it holds `text` (or the program ends).
  bool OutputHolds(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (result_.out.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p = {out_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      result_.out.append(buffer, static_cast<std::size_t>(n));
    }
    return result_.out.find(text) != std::string::npos;
  }
  pid_t Pid() const { return pid_; }
  TTool Wait() {
    for (int fd : {out_, err_}) {
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        (fd == out_ ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool ended_ = false;
  TTool result_;
};

inline TTool RunTool(const std::vector<std::string>& args) { return Tool(args).Wait(); }

// The lines of irsend's output that are not empty (it ends its data with one).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

inline bool HaveIrsend() { return access("/usr/bin/irsend", X_OK) == 0 && access("/usr/bin/irw", X_OK) == 0; }

}  // namespace zecon::test
