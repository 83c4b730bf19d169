// SPDX-License-Identifier: GPL-3.0-or-later
// A platform for benchmarks of the form: every box answers OK at once, no
// dialog opens and no port either, so only the work measured takes time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "form/controls/Platform.h"
#include "core/link/SerialPort.h"

namespace zecon::bench {

class NoPort : public SerialPort {
 public:
  std::int16_t OpenPort(const std::string&) override { return -1; }
  int ClosePort(std::int16_t) override { return 0; }
  int WritePort(std::int16_t, const char*, int count) override { return count; }
  int ReadPort(std::int16_t, char*, int) override { return 0; }
  int FlushPort(std::int16_t) override { return 0; }
  int PortQueue(std::int16_t, int) override { return 0; }
};

class QuietPlatform : public Platform {
 public:
  TMsgAnswer MessageBox(const std::string&, const std::string&, TMsgButtons) override {
    return TMsgAnswer::Ok;
  }
  std::optional<std::string> OpenFileDialog(const TFileDialogRequest&) override { return {}; }
  std::optional<std::string> SaveFileDialog(const TFileDialogRequest&) override { return {}; }
  std::optional<TFont> FontDialog(const TFont&) override { return {}; }
  void Beep() override {}
  void Help(const std::string&, int) override {}
  void ShowAbout() override {}
  void ShowException(const std::string&) override {}
  SerialPort& Serial() override { return port; }
  NoPort port;
};

}  // namespace zecon::bench
