/*
 * Reads and writes single values of a profile text made of sections and keys, and works out where
 * that file lies by default. Nothing is cached: each call loads the file at path_ afresh through
 * ReadWholeFile, and FindProfileValue and SetProfileValue do the parsing and editing. When the
 * file or the key is missing, a getter falls back on the caller's default. A write edits the
 * loaded text and replaces the whole file, and reports failure as false.
 */
#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "controls/Errors.h"
#include "controls/SafeFile.h"
#include "settings/ProfileText.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

enum class ReadResult { kRead, kMissing, kFailed };

// Tells a file that is not there from one that cannot be read, because a write may create the
// first but must not replace the second. After kFailed, out may hold the part read so far.
ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // ENOTDIR means that a folder in the path is some other kind of file, so the profile cannot
  // exist there either.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return ReadResult::kFailed;
    }
  }
  ::close(fd);
  return ReadResult::kRead;
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

// Takes an optional sign and the digits after it and ignores the rest: "12abc" gives 12, while
// "abc" gives 0 and not the default.
int ProfileFile::GetPrivateProfileInt(const std::string& section, const std::string& key,
                                      int defaultValue) const {
  std::string text;
  if (ReadWholeFile(path_, text) != ReadResult::kRead) return defaultValue;
  std::optional<std::string_view> value = FindProfileValue(text, section, key);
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
    // Capped at 2147483648, one past INT_MAX, so that a long number cannot overflow n and
    // -2147483648 stays exact. The positive case is cut to INT_MAX below.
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
  std::string text;
  std::string result = defaultValue;
  if (ReadWholeFile(path_, text) == ReadResult::kRead) {
    if (std::optional<std::string_view> value = FindProfileValue(text, section, key)) result = std::string(*value);
  }
  // One byte of size is kept for a terminator, so size 5 gives at most 4 bytes. The cut applies to
  // the default as well.
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool ProfileFile::WritePrivateProfileString(const std::string& section, const std::string& key,
                                            const std::string& value) {
  if (!IsWritableProfileEntry(section, key, value)) return false;
  std::error_code ec;
  const fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) return false;
  }
  std::string text;
  // A file that exists but cannot be read is not replaced: its other keys
  // would be lost.
  if (ReadWholeFile(path_, text) == ReadResult::kFailed) return false;
  std::optional<std::string> updated = SetProfileValue(text, section, key, value);
  if (!updated) return false;
  if (*updated == text) return true;
  // The same whole-file replacement as a registry save: a failed write leaves
  // the old file as it was.
  try {
    ReplaceFileContents(path_, *updated);
  } catch (const EInOutError&) {
    return false;
  }
  return true;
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
