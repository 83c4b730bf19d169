#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings/ProfileText.h"

namespace zecon {
namespace {

namespace fs = std::filesystem;

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file that a write replaces: a settings file kept as a symbolic link
// (dotfiles under version control) is written through the link, so the link
// stays a link.
fs::path WriteTarget(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::is_symlink(p, ec)) {
    fs::path resolved = fs::weakly_canonical(p, ec);
    if (!ec) return resolved;
  }
  return p;
}

// Writes the bytes to a new file beside the target and renames it over the
// target, so that the old file is whole until the new one is complete.
bool ReplaceFile(const fs::path& target, std::string_view bytes) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat old {};
  const bool hadOld = ::stat(target.c_str(), &old) == 0;

  static std::atomic<unsigned> counter{0};
  std::string tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempName = (folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(counter++)))
                   .string();
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  if (hadOld) ok = ::fchmod(fd, old.st_mode & 07777) == 0 || errno == EPERM;
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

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
  if (result.size() > size - 1) result.resize(size - 1);
  return result;
}

bool ProfileFile::WritePrivateProfileString(const std::string& section, const std::string& key,
                                            const std::string& value) {
  if (!IsWritableProfileEntry(section, key, value)) return false;
  const fs::path target = WriteTarget(path_);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
  }
  std::string text;
  // A file that exists but cannot be read is not replaced: its other keys
  // would be lost.
  if (ReadWholeFile(target.string(), text) == ReadResult::kFailed) return false;
  std::optional<std::string> updated = SetProfileValue(text, section, key, value);
  if (!updated) return false;
  if (*updated == text) return true;
  return ReplaceFile(target, *updated);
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
