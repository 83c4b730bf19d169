// SPDX-License-Identifier: GPL-3.0-or-later
// Environment variables set for the length of a test, and the state folder
// (recovery copies) that a test keeps to itself.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/FormFixture.h"

namespace zecon::test {

// Sets (or, for a null value, unsets) a variable; the old value comes back
// when the object ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// $XDG_STATE_HOME in a temporary folder of the test's own.
class StateFolder {
 public:
  StateFolder() : env_("XDG_STATE_HOME", dir_.Path().c_str()) {}
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

}  // namespace zecon::test
