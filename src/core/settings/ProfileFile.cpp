// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/ProfileFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/files/WholeFile.h"
#include "core/settings/ProfileText.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

// The file's text for reading a key: nullopt when there is none, or none
// that can be read (a folder, a device, a file over the limit); the keys then
// read as their defaults, as the platform's profile functions give them.
std::optional<std::string> ProfileText(const std::string& path) {
  try {
    return ReadWholeFileIfExists(path, kProfileFileLimit);
  } catch (const EInOutError&) {
    return std::nullopt;
  }
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

int ProfileFile::GetPrivateProfileInt(const std::string& section, const std::string& key,
                                      int defaultValue) const {
  const std::optional<std::string> text = ProfileText(path_);
  if (!text) return defaultValue;
  std::optional<std::string_view> value = FindProfileValue(*text, section, key);
  if (!value || value->empty()) return defaultValue;

  std::string_view v = *value;
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  // The digits that fit; a number beyond the int range reads as its limit.
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(n);
}

std::string ProfileFile::GetPrivateProfileString(const std::string& section, const std::string& key,
                                                 const std::string& defaultValue,
                                                 std::size_t size) const {
  if (size == 0) return {};
  std::string result = defaultValue;
  if (const std::optional<std::string> text = ProfileText(path_)) {
    if (std::optional<std::string_view> value = FindProfileValue(*text, section, key)) result = std::string(*value);
  }
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool ProfileFile::WritePrivateProfileString(const std::string& section, const std::string& key,
                                            const std::string& value) {
  try {
    WriteProfileEntries({{section, key, value}});
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

void ProfileFile::WriteProfileEntries(const std::vector<ProfileEntry>& entries) {
  const char* cannotWrite = Japanese(TMessage::CannotWriteSettings);
  std::string refused;  // the first entry that could not be written
  std::vector<const ProfileEntry*> writable;
  for (const ProfileEntry& e : entries) {
    if (IsWritableProfileEntry(e.section, e.key, e.value)) writable.push_back(&e);
    else if (refused.empty()) refused = "[" + e.section + "] " + e.key;
  }
  if (!writable.empty()) {
    std::error_code ec;
    const fs::path folder = fs::path(path_).parent_path();
    if (!folder.empty()) {
      fs::create_directories(folder, ec);
      if (ec) throw EInOutError(InOutParts(cannotWrite, path_, ec.value()));
    }
    // A file that exists but cannot be read is not replaced: its other keys
    // would be lost.
    std::string text;
    try {
      text = ReadWholeFileIfExists(path_, kProfileFileLimit).value_or(std::string());
    } catch (const EFileReadError& e) {
      if (e.Error == 0) throw;  // its own text says what the file is and the limit
      throw EInOutError(InOutParts("設定を読み込めません", path_, e.Error));
    }
    std::string updated = text;
    for (const ProfileEntry* e : writable) {
      if (std::optional<std::string> next = SetProfileValue(updated, e->section, e->key, e->value))
        updated = std::move(*next);
    }
    // The same whole-file replacement as a registry save: a failed write
    // leaves the old file as it was.
    if (updated != text) ReplaceFileContents(path_, updated);
  }
  if (!refused.empty()) {
    TInOutParts parts = InOutParts(cannotWrite, path_);
    parts.Detail = " " + SjisToUtf8(refused);
    throw EInOutError(std::move(parts));
  }
}

std::string DefaultProfilePath() {
  // Only an absolute $XDG_CONFIG_HOME counts; a relative one is to be ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "ZeCon.ini").string();
  const char* home = std::getenv("HOME");
  std::string homeDir = home && home[0] ? home : "";
  if (homeDir.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
  }
  if (homeDir.empty()) return "ZeCon.ini";
  return (fs::path(homeDir) / ".config" / "ZeCon.ini").string();
}

}  // namespace zecon
