// SPDX-License-Identifier: GPL-3.0-or-later
// PhonePage.py, the phone's browser of the page's tests, as a child process:
// it opens the page at `url` in headless Chromium, and asks a line at a time
// on its standard output for what the service would do ("end-press",
// "registry", "elsewhere"), each answered with a line on its standard input.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

extern char** environ;

namespace zecon::test {

class PhonePageScript {
 public:
  // Its screenshots go to `shots` below the folder the tests run in.
  PhonePageScript(const std::string& url, const std::string& shots) {
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "PhonePage.py").string();
    const std::string folder = (std::filesystem::current_path() / shots).string();
    std::filesystem::create_directories(folder);
    int toScript[2], fromScript[2];
    if (pipe2(toScript, O_CLOEXEC) != 0) return;
    if (pipe2(fromScript, O_CLOEXEC) != 0) {
      close(toScript[0]);
      close(toScript[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toScript[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromScript[1], 1);
    const char* argv[] = {"/usr/bin/python3", script.c_str(), url.c_str(), folder.c_str(), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toScript[0]);
    close(fromScript[1]);
    toScript_ = toScript[1];
    fromScript_ = fromScript[0];
  }
  ~PhonePageScript() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Finish();
    }
  }
  PhonePageScript(const PhonePageScript&) = delete;
  PhonePageScript& operator=(const PhonePageScript&) = delete;

  bool Running() const { return pid_ > 0; }
  // What the script says, for a poll; made non-blocking on request.
  int Output(bool nonBlocking = false) const {
    if (nonBlocking) fcntl(fromScript_, F_SETFL, O_NONBLOCK);
    return fromScript_;
  }

  // One read of what the script says, each whole line handed on; false once
  // it has ended (its end of the pipe closed) or the read failed.
  bool ReadLines(const std::function<void(const std::string&)>& onLine) {
    char buffer[4096];
    const ssize_t n = read(fromScript_, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    said_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = said_.find('\n')) != std::string::npos;) {
      const std::string line = said_.substr(0, end);
      said_.erase(0, end + 1);
      onLine(line);
    }
    return true;
  }

  void Reply(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(toScript_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  void Stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

  // The pipes closed and the script waited for: whether it exited with 0.
  bool Finish() {
    if (toScript_ >= 0) close(toScript_);
    if (fromScript_ >= 0) close(fromScript_);
    toScript_ = fromScript_ = -1;
    if (pid_ <= 0) return false;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int toScript_ = -1;
  int fromScript_ = -1;
  std::string said_;
};

}  // namespace zecon::test
