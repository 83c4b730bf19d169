// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/RecoveryCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <nettle/sha2.h>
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
#include "core/files/WholeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {
namespace {

// A copy is a small header and the content as it was:
//   "ZeCon recovery 1\n" "kind rewrite\n" "file <hex bytes of the name>\n"
//   ["new <size> <SHA-256 in hex>\n"] "\n" <content>
// The name is written in hex so that any bytes a file name may hold (a line
// break included) come back as they were. The "new" line, in the copy of a
// rewrite, tells what the file holds once the rewrite is done.
constexpr std::string_view kMagic = "ZeCon recovery 1\n";
// More than any file of the program holds (a full registry is about 20 MB).
constexpr std::size_t kMaxCopy = 64u << 20;
// The name of a copy while it is written; renamed to its own name
// ("rewrite-..." or "unsaved-...") only when whole.
constexpr std::string_view kUnfinishedPrefix = "partial-";

constexpr char kCannotMakeFolder[] = "フォルダーを作れません";
constexpr const char* kCannotWrite = Japanese(TMessage::CannotWriteFile);

[[noreturn]] void Fail(const char* whatUtf8, const std::string& path, int error) {
  throw ERecoveryCopyError(InOutParts(whatUtf8, path, error));
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// A folder the state folder is made in ($XDG_STATE_HOME, ~/.local/state,
// ~/.local): a folder, or a symbolic link to one that the user made. A link
// of another user's is refused: whoever placed it would choose where the
// user's copies go.
void CheckBaseFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail(kCannotMakeFolder, path, errno);
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid()) {
      throw ERecoveryCopyError(InOutParts("他のユーザーのシンボリックリンクはたどりません", path));
    }
    if (::stat(path.c_str(), &st) != 0) Fail(kCannotMakeFolder, path, errno);
  }
  if (!S_ISDIR(st.st_mode)) Fail(kCannotMakeFolder, path, ENOTDIR);
}

// Every folder of `path` that is missing, made private (0700); those named
// in `bases` are checked as CheckBaseFolder does before anything is made in
// them.
void MakeMissingFolders(const std::string& path, const std::vector<std::string>& bases) {
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = path.find('/', at + 1);
    const std::string part = path.substr(0, end);
    at = end == std::string::npos ? path.size() : end;
    if (part.empty() || part.back() == '/') continue;  // "//"
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Fail(kCannotMakeFolder, part, errno);
    if (std::find(bases.begin(), bases.end(), part) != bases.end()) CheckBaseFolder(part);
  }
}

// The folder at `path`, created private when missing; it must be a directory
// of this user's, not a link.
void EnsurePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail(kCannotMakeFolder, path, errno);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail(kCannotMakeFolder, path, errno);
  if (!S_ISDIR(st.st_mode)) Fail(kCannotMakeFolder, path, ENOTDIR);
  if (st.st_uid != ::geteuid()) Fail(kCannotMakeFolder, path, EPERM);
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

std::string Digest(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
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

// What the file of a rewrite holds once the rewrite is done.
struct TNewContent {
  bool Known = false;
  std::size_t Size = 0;
  std::string Digest;
};

std::string NewContentLine(std::string_view newBytes) {
  return "new " + std::to_string(newBytes.size()) + " " + Digest(newBytes) + "\n";
}

bool ParseNewContent(std::string_view line, TNewContent& out) {
  if (line.substr(0, 4) != "new ") return false;
  line.remove_prefix(4);
  const std::size_t space = line.find(' ');
  if (space == 0 || space == std::string_view::npos || space > 12) return false;
  std::size_t size = 0;
  for (char c : line.substr(0, space)) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::size_t>(c - '0');
  }
  const std::string_view digest = line.substr(space + 1);
  if (digest.size() != SHA256_DIGEST_SIZE * 2) return false;
  std::string ignored;
  if (!FromHex(digest, ignored)) return false;
  out = {true, size, std::string(digest)};
  return true;
}

// The header of a copy: its kind, its file name, what a rewrite's file holds
// once done, and where the content starts.
bool ParseHeader(std::string_view bytes, TRecoveryEntry& entry, std::size_t& contentAt,
                 TNewContent* newContent = nullptr) {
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
  if (!line(kind) || !line(file) || !line(blank)) return false;
  TNewContent parsedNew;
  if (!blank.empty() && (!ParseNewContent(blank, parsedNew) || !line(blank))) return false;
  if (!blank.empty()) return false;
  if (newContent) *newContent = parsedNew;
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

bool IsUnfinishedName(std::string_view name) {
  return name.substr(0, kUnfinishedPrefix.size()) == kUnfinishedPrefix &&
         IsCopyName(name.substr(kUnfinishedPrefix.size()));
}

void SyncFolder(const std::string& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Whether the file a rewrite copy belongs to holds neither more nor less
// than its new content, or its old content still: then there is nothing to
// put back. A file that cannot be read is taken as torn.
bool NothingToPutBack(int copyFd, const TRecoveryEntry& entry, const TNewContent& newContent,
                      std::size_t contentAt, off_t copySize) {
  std::string now;
  try {
    now = ReadWholeFile(entry.FileName, kMaxCopy);
  } catch (const EInOutError&) {
    return false;
  }
  if (now.size() == newContent.Size && Digest(now) == newContent.Digest) return true;
  if (copySize < 0 || now.size() != static_cast<std::size_t>(copySize) - contentAt) return false;
  std::string copy;
  return ReadAll(copyFd, copy) && copy.size() >= contentAt && std::string_view(copy).substr(contentAt) == now;
}

}  // namespace

std::string StateFolder() {
  std::string state;
  std::vector<std::string> bases;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') {
    state = xdg;
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    bases = {state};
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) Fail(kCannotMakeFolder, "~/.local/state", ENOENT);
    state = home + "/.local/state";
    bases = {home + "/.local", state};
  }
  MakeMissingFolders(state, bases);
  EnsurePrivateFolder(state + "/zecon");
  return state + "/zecon";
}

std::string RecoveryFolder() {
  const std::string folder = StateFolder() + "/recovery";
  EnsurePrivateFolder(folder);
  return folder;
}

namespace {

// Writes a copy under a temporary name, then gives it its own name once it
// is whole and on disk. Held (flock) from its creation for as long as the
// object lives, through the rename: a listing or a removal of leftovers
// passes over a copy that a running program holds.
std::pair<std::string, int> WriteCopy(TRecoveryKind kind, const std::string& header, std::string_view bytes) {
  const std::string folder = RecoveryFolder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::string(KindWord(kind)) + "-" + std::to_string(std::time(nullptr)) + "-" + RandomWord();
    const std::string temporary = folder + "/" + std::string(kUnfinishedPrefix) + name;
    const std::string path = folder + "/" + name;
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail(kCannotWrite, temporary, errno);
    }
    // Between creation and lock, a start's removal of leftovers may have
    // taken the file for one: then again under a new name.
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
        ::lstat(temporary.c_str(), &named) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    auto fail = [&](int error) {
      ::unlink(temporary.c_str());
      ::close(fd);
      Fail(kCannotWrite, temporary, error);
    };
    if (!WriteAll(fd, header)) fail(errno);
    if (!WriteAll(fd, bytes)) fail(errno);
    if (::fsync(fd) != 0) fail(errno);
    // Its own name only now: a copy under that name is whole. The name is
    // new (RENAME_NOREPLACE), so that no other copy is replaced.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      const int error = errno;
      if (error == EEXIST) {
        ::unlink(temporary.c_str());
        ::close(fd);
        continue;
      }
      // A file system without the flag: the random name is new all the same.
      if ((error != EINVAL && error != ENOSYS) || ::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
    }
    SyncFolder(folder);
    return {path, fd};
  }
  Fail(kCannotWrite, folder, EEXIST);
}

std::string HeaderFor(TRecoveryKind kind, const std::string& fileName) {
  std::string header(kMagic);
  header += std::string("kind ") + KindWord(kind) + "\n";
  header += "file " + Hex(fileName) + "\n";
  return header;
}

}  // namespace

RecoveryCopy RecoveryCopy::Keep(TRecoveryKind kind, const std::string& fileName, std::string_view bytes) {
  auto [path, fd] = WriteCopy(kind, HeaderFor(kind, fileName) + "\n", bytes);
  return RecoveryCopy(std::move(path), fd);
}

RecoveryCopy RecoveryCopy::KeepBeforeRewrite(const std::string& fileName, std::string_view oldBytes,
                                             std::string_view newBytes) {
  const std::string header = HeaderFor(TRecoveryKind::Rewrite, fileName) + NewContentLine(newBytes) + "\n";
  auto [path, fd] = WriteCopy(TRecoveryKind::Rewrite, header, oldBytes);
  return RecoveryCopy(std::move(path), fd);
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

namespace {

// The copies of the folder whose names `wanted` takes, each open: regular
// files of this user's that no running program holds (locked as `lock`
// asks, LOCK_SH or LOCK_EX), passed to `take` with their stat.
template <typename Take>
void ForEachUnheldCopy(const std::string& folder, bool (*wanted)(std::string_view), int lock, Take take) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* item = ::readdir(dir)) {
    if (!wanted(item->d_name)) continue;
    const std::string name = item->d_name;
    const int fd = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, lock | LOCK_NB) == 0)
      take(fd, folder + "/" + name, name, st);
    ::close(fd);
  }
  ::closedir(dir);
}

// The header of an open copy; false for a file that is no copy.
bool ReadHeader(int fd, TRecoveryEntry& entry, std::size_t& contentAt, TNewContent& newContent) {
  char head[4096];
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  if (n <= 0) return false;
  // A name longer than the first block is read whole.
  std::string bytes(head, static_cast<std::size_t>(n));
  if (!ParseHeader(bytes, entry, contentAt, &newContent) && bytes.size() == sizeof head) ReadAll(fd, bytes);
  return ParseHeader(bytes, entry, contentAt, &newContent);
}

}  // namespace

std::vector<TRecoveryEntry> PendingRecoveryCopies() {
  std::vector<TRecoveryEntry> found;
  std::string folder;
  try {
    folder = RecoveryFolder();
  } catch (const EInOutError&) {
    return found;
  }
  ForEachUnheldCopy(folder, IsCopyName, LOCK_SH,
                    [&](int fd, const std::string& path, const std::string&, const struct stat& st) {
                      TRecoveryEntry entry;
                      entry.CopyPath = path;
                      std::size_t contentAt = 0;
                      TNewContent newContent;
                      if (!ReadHeader(fd, entry, contentAt, newContent)) return;
                      // A rewrite that finished, or that never touched its
                      // file, before its program was killed: nothing to offer.
                      if (entry.Kind == TRecoveryKind::Rewrite && newContent.Known &&
                          NothingToPutBack(fd, entry, newContent, contentAt, st.st_size)) {
                        ::unlink(path.c_str());
                        return;
                      }
                      entry.Time = st.st_mtime;
                      found.push_back(std::move(entry));
                    });
  std::sort(found.begin(), found.end(), [](const TRecoveryEntry& a, const TRecoveryEntry& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.CopyPath < b.CopyPath;
  });
  return found;
}

std::vector<TRecoveryEntry> RemoveUnfinishedRecoveryCopies() {
  std::vector<TRecoveryEntry> removed;
  std::string folder;
  try {
    folder = RecoveryFolder();
  } catch (const EInOutError&) {
    return removed;
  }
  ForEachUnheldCopy(folder, IsUnfinishedName, LOCK_EX,
                    [&](int fd, const std::string& path, const std::string& name, const struct stat& held) {
                      // Still the file that was locked under that name.
                      struct stat named {};
                      if (::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
                          named.st_dev != held.st_dev || ::unlink(path.c_str()) != 0)
                        return;
                      TRecoveryEntry entry;
                      std::size_t contentAt = 0;
                      TNewContent newContent;
                      if (!ReadHeader(fd, entry, contentAt, newContent)) {
                        // Killed before its header was written: the kind is in its name.
                        entry = TRecoveryEntry{};
                        entry.Kind = name.substr(kUnfinishedPrefix.size(), 8) == "rewrite-" ? TRecoveryKind::Rewrite
                                                                                             : TRecoveryKind::Unsaved;
                      }
                      entry.CopyPath = path;
                      entry.Time = held.st_mtime;
                      removed.push_back(std::move(entry));
                    });
  if (!removed.empty()) SyncFolder(folder);
  std::sort(removed.begin(), removed.end(), [](const TRecoveryEntry& a, const TRecoveryEntry& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.CopyPath < b.CopyPath;
  });
  return removed;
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
