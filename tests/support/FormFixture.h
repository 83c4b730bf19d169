// SPDX-License-Identifier: GPL-3.0-or-later
// A whole form on a scripted platform and a settings file in a temporary
// folder, for handler tests. Sjis()/Utf8() keep assertions readable.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "form/shell/TZeControll.h"
#include "core/settings/ProfileFile.h"
#include "support/ScriptedPlatform.h"
#include "core/text/Cp932.h"

namespace zecon::test {

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class FormTest : public ::testing::Test {
 protected:
  FormTest();

  // Runs n ticks of the 100 ms timer (only while it is enabled, as the view does).
  void Tick(int n = 1);
  // Answers every handshake until the session ends; the bytes written since
  // the last call.
  std::string Finish();
  // The status line as UTF-8.
  std::string Status() const { return SjisToUtf8(form->MsgOut.Caption()); }

  TempDir dir;
  ScriptedPlatform platform;
  ProfileFile profile;
  std::unique_ptr<TZeControll> form;
};

inline std::string U8(const std::string& cp932) { return SjisToUtf8(cp932); }

}  // namespace zecon::test
