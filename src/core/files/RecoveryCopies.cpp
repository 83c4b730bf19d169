// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/RecoveryCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <utility>

#include "core/files/Errors.h"
#include "core/files/SafeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// A copy is a small header and the content as it was:
//   "ZeCon recovery 1\n" "kind rewrite\n" "file <hex bytes of the name>\n" "\n" <content>
// The name is written in hex so that any bytes a file name may hold (a line
// break included) come back as they were.
constexpr std::string_view kMagic = "ZeCon recovery 1\n";
// More than any file of the program holds (a full registry is about 20 MB).
constexpr std::size_t kMaxCopy = 64u << 20;

[[noreturn]] void Fail(const char* whatUtf8, const std::string& path, int error) {
  throw EInOutError(InOutErrorText(Sjis(whatUtf8), path, error));
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// The folder at `path`, created private when missing; it must be a directory
// of this user's, not a link.
void EnsurePrivateFolder(const std::string& path, bool mustBeOwn) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail("フォルダーを作れません", path, errno);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail("フォルダーを作れません", path, errno);
  if (!S_ISDIR(st.st_mode)) Fail("フォルダーを作れません", path, ENOTDIR);
  if (mustBeOwn && st.st_uid != ::geteuid()) Fail("フォルダーを作れません", path, EPERM);
}

const char* KindWord(TRecoveryKind kind) { return kind == TRecoveryKind::Rewrite ? "rewrite" : "unsaved"; }

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = value(hex[i]), low = value(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The whole of an open copy, up to kMaxCopy bytes; false on a read error or
// a file that is larger.
bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxCopy) {
      errno = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The header of a copy: its kind, its file name and where the content starts.
bool ParseHeader(std::string_view bytes, TRecoveryEntry& entry, std::size_t& contentAt) {
  if (bytes.substr(0, kMagic.size()) != kMagic) return false;
  std::size_t at = kMagic.size();
  auto line = [&](std::string_view& out) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return false;
    out = bytes.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string_view kind, file, blank;
  if (!line(kind) || !line(file) || !line(blank) || !blank.empty()) return false;
  if (kind == "kind rewrite") {
    entry.Kind = TRecoveryKind::Rewrite;
  } else if (kind == "kind unsaved") {
    entry.Kind = TRecoveryKind::Unsaved;
  } else {
    return false;
  }
  if (file.substr(0, 5) != "file " || !FromHex(file.substr(5), entry.FileName)) return false;
  contentAt = at;
  return true;
}

std::string RandomWord() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string word;
  for (int i = 0; i < 10; ++i) word += letters[random() % (sizeof letters - 1)];
  return word;
}

bool IsCopyName(std::string_view name) {
  return name.substr(0, 8) == "rewrite-" || name.substr(0, 8) == "unsaved-";
}

}  // namespace

std::string RecoveryFolder() {
  std::string state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') {
    state = xdg;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) Fail("フォルダーを作れません", "~/.local/state", ENOENT);
    EnsurePrivateFolder(home + "/.local", false);
    state = home + "/.local/state";
  }
  EnsurePrivateFolder(state, false);
  EnsurePrivateFolder(state + "/zecon", true);
  EnsurePrivateFolder(state + "/zecon/recovery", true);
  return state + "/zecon/recovery";
}

RecoveryCopy RecoveryCopy::Keep(TRecoveryKind kind, const std::string& fileName, std::string_view bytes) {
  const std::string folder = RecoveryFolder();
  std::string header(kMagic);
  header += std::string("kind ") + KindWord(kind) + "\n";
  header += "file " + Hex(fileName) + "\n\n";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        folder + "/" + KindWord(kind) + "-" + std::to_string(std::time(nullptr)) + "-" + RandomWord();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail(Japanese(TMessage::CannotWriteFile), path, errno);
    }
    // Held from the start: a listing in between must not offer a copy that
    // is still being written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!WriteAll(fd, header) || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
      const int error = errno;
      ::unlink(path.c_str());
      ::close(fd);
      Fail(Japanese(TMessage::CannotWriteFile), path, error);
    }
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return RecoveryCopy(path, fd);
  }
  Fail(Japanese(TMessage::CannotWriteFile), folder, EEXIST);
}

RecoveryCopy::RecoveryCopy(RecoveryCopy&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

RecoveryCopy& RecoveryCopy::operator=(RecoveryCopy&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

RecoveryCopy::~RecoveryCopy() {
  if (fd_ >= 0) ::close(fd_);
}

void RecoveryCopy::Drop() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::vector<TRecoveryEntry> PendingRecoveryCopies() {
  std::vector<TRecoveryEntry> found;
  std::string folder;
  try {
    folder = RecoveryFolder();
  } catch (const EInOutError&) {
    return found;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  while (const dirent* item = ::readdir(dir)) {
    if (!IsCopyName(item->d_name)) continue;
    const std::string path = folder + "/" + item->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    TRecoveryEntry entry;
    entry.CopyPath = path;
    char head[4096];
    ssize_t n = 0;
    // Only a regular file of this user's that no running program holds.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_SH | LOCK_NB) == 0 && (n = ::pread(fd, head, sizeof head, 0)) > 0) {
      std::size_t contentAt = 0;
      // A name longer than the first block is read whole.
      std::string bytes(head, static_cast<std::size_t>(n));
      if (!ParseHeader(bytes, entry, contentAt) && bytes.size() == sizeof head) ReadAll(fd, bytes);
      if (ParseHeader(bytes, entry, contentAt)) {
        entry.Time = st.st_mtime;
        found.push_back(std::move(entry));
      }
    }
    ::close(fd);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const TRecoveryEntry& a, const TRecoveryEntry& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.CopyPath < b.CopyPath;
  });
  return found;
}

std::string RecoveryCopyContents(const TRecoveryEntry& entry) {
  const int fd = ::open(entry.CopyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail(Japanese(TMessage::CannotOpenFile), entry.CopyPath, errno);
  std::string bytes;
  const bool read = ReadAll(fd, bytes);
  const int error = errno;
  ::close(fd);
  if (!read) Fail(Japanese(TMessage::CannotReadFile), entry.CopyPath, error);
  TRecoveryEntry header;
  std::size_t contentAt = 0;
  if (!ParseHeader(bytes, header, contentAt)) Fail(Japanese(TMessage::CannotReadFile), entry.CopyPath, EINVAL);
  return bytes.substr(contentAt);
}

void DropRecoveryCopy(const TRecoveryEntry& entry) { ::unlink(entry.CopyPath.c_str()); }

}  // namespace zecon
