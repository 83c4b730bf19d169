// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "core/files/Errors.h"
#include "core/files/RecoveryCopies.h"
#include "core/files/WholeFile.h"
#include "core/text/Cp932.h"
#include "core/texts/Messages.h"

namespace zecon {

std::string InOutErrorText(const std::string& what, const std::string& fileName, int errorNumber) {
  std::string text = Cp932(TMessage::InOutErrorPrefix) + what + " (" + Sjis(fileName);
  if (errorNumber != 0) text += ": " + Sjis(std::strerror(errorNumber));
  return text + ")";
}

namespace {

constexpr const char* kCannotWrite = Japanese(TMessage::CannotWriteFile);
constexpr char kNoRecoveryCopy[] = "元の内容の控えを残せないため書き換えません";
// Names of the new content while it is being put in place. A save holds a
// lock on its file from creation to rename; one that nobody holds was left by
// a save that was killed, and the next save in that folder removes it.
constexpr std::string_view kTempPrefix = ".zecon-save-";

[[noreturn]] void Fail(const char* whatUtf8, const std::string& fileName, int errorNumber) {
  throw EInOutError(InOutParts(whatUtf8, fileName, errorNumber));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Closes the descriptor; the close result, as close() gives it.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a link may be followed, by the rule of the kernel's protected
// symlinks: in a sticky folder that anyone may write to (/tmp, a shared
// folder), anyone may have planted it, so only a link of this user's own or
// of the folder's owner is followed there.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  const std::string folderName = FolderOf(link);
  struct stat folder {};
  if (::stat(folderName.empty() ? "." : folderName.c_str(), &folder) != 0) return false;
  constexpr mode_t kSharedFolder = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & kSharedFolder) != kSharedFolder) return true;
  return linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

enum class Followed { kDone, kLoop, kRefused };

// The file a name leads to through any symbolic links, followed one by one so
// that a dangling link gives the missing file it names (which the save then
// creates), not the link itself. Each link is checked by MayFollow; a refused
// one is left in `path`.
Followed FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Followed::kDone;
    if (!MayFollow(path, st)) return Followed::kRefused;
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return Followed::kDone;  // not a link after all: the save reports what it meets
    target.resize(static_cast<std::size_t>(n));
    path = !target.empty() && target.front() == '/' ? target : FolderOf(path) + target;
  }
  return Followed::kLoop;
}

bool IsTempName(std::string_view name) { return name.substr(0, kTempPrefix.size()) == kTempPrefix; }

// Removes what killed saves left in the folder: temporary files of this user
// that no running save holds.
void RemoveLeftovers(int dirFd) {
  int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (!dir) {
    ::close(scanFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name)) continue;
    Fd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {}, named {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid())
      continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save in progress
    // Still the file that was locked under that name.
    if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

std::string RandomTempName() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name(kTempPrefix);
  for (int i = 0; i < 12; ++i) name += letters[random() % (sizeof letters - 1)];
  return name;
}

// Gives an unnamed file (O_TMPFILE) a temporary name in the folder.
bool LinkUnnamed(int fd, int dirFd, const std::string& name) {
  if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // Without the capability AT_EMPTY_PATH asks for, through /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new named file in the folder under a temporary name, locked, for systems
// without unnamed files. -1 with errno set when none can be made.
int CreateNamedTemp(int dirFd, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = RandomTempName();
    int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Between creation and lock, another save may have taken the file for a
    // leftover and removed it; then start again under a new name.
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The name under which a later start finds the file again, whatever its
// working folder then.
std::string AbsoluteName(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) return path;
  folder.resize(std::strlen(folder.c_str()));
  return folder + "/" + path;
}

// Rewrites an existing file where it stands, for a folder in which no new
// file can be made. The old content is kept in the user's state folder first
// (refused when it cannot be), so that a rewrite that does not finish loses
// nothing: the copy goes only once the new content is on disk. Blocks for the
// new content are claimed first where the system allows, so that a full disk
// is found before any old byte is overwritten; the old content is cut only
// after the new one is written.
void RewriteInPlace(const std::string& target, const std::string& fileName, std::string_view bytes) {
  Fd fd(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) Fail(kCannotWrite, fileName, errno);
  std::string old;
  std::optional<RecoveryCopy> copy;
  // The refusal names its cause: the file or folder that failed, and why
  // (the system's error, else the inner failure's own words).
  auto refuse = [&](const std::string& where, int error, const EInOutError& inner) {
    TInOutParts parts = InOutParts(kNoRecoveryCopy, fileName);
    if (error != 0) {
      parts.Cause = std::make_shared<const TInOutParts>(InOutParts("", where, error));
    } else if (inner.Parts() != nullptr) {
      parts.Cause = std::make_shared<const TInOutParts>(*inner.Parts());
    }
    throw EInOutError(std::move(parts));
  };
  try {
    // As large as the largest file the program writes, a registry.
    old = ReadWholeOpenFile(fd.Get(), fileName, kRegistryFileLimit);
  } catch (const EFileReadError& e) {
    refuse(fileName, e.Error, e);
  }
  try {
    copy.emplace(RecoveryCopy::KeepBeforeRewrite(AbsoluteName(target), old, bytes));
  } catch (const ERecoveryCopyError& e) {
    refuse(e.Path, e.Error, e);
  }
  if (!bytes.empty() && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
    const int error = errno;
    copy->Drop();  // nothing was touched
    Fail(kCannotWrite, fileName, error);
  }
  auto failAfterTouching = [&](int error) {
    // The old content back where it can be; else its copy stays to be offered.
    if (WriteAll(fd.Get(), old) && ::ftruncate(fd.Get(), static_cast<off_t>(old.size())) == 0 &&
        ::fsync(fd.Get()) == 0)
      copy->Drop();
    Fail(kCannotWrite, fileName, error);
  };
  if (!WriteAll(fd.Get(), bytes)) failAfterTouching(errno);
  if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) failAfterTouching(errno);
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) failAfterTouching(errno);
  copy->Drop();  // the new content is on disk
  if (fd.Close() != 0) Fail(kCannotWrite, fileName, errno);
}

}  // namespace

void ReplaceFileContents(const std::string& fileName, std::string_view bytes) {
  if (fileName.empty() || fileName.find('\0') != std::string::npos)
    Fail("ファイル名が正しくありません", fileName, 0);

  // A link is kept: the file it names is the one replaced, or created.
  std::string target = fileName;
  switch (FollowLinks(target)) {
    case Followed::kDone: break;
    case Followed::kLoop: Fail(kCannotWrite, fileName, ELOOP);
    case Followed::kRefused: Fail(kOtherUsersSharedLinkText, target, 0);
  }
  const std::string folder = FolderOf(target);
  const std::string base = BaseOf(target);

  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  // A link now where there was none: put there since the links were followed.
  if (exists && S_ISLNK(st.st_mode)) Fail(kCannotWrite, fileName, ELOOP);
  mode_t mode;
  if (exists) {
    // Renaming would replace a file that may not be written; refuse as
    // rewriting it in place would.
    if (S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) != 0) Fail(kCannotWrite, fileName, errno);
    if (S_ISDIR(st.st_mode)) Fail(kCannotWrite, fileName, EISDIR);
    // A device, a FIFO or a socket is no file of ours to replace (a save
    // over /dev/null would leave a regular file in its place), nor is it
    // written to as a stream: the content must be whole or not at all.
    if (!S_ISREG(st.st_mode)) {
      TInOutParts parts = InOutParts(kCannotWrite, fileName);
      parts.Reason = kNotARegularFileText;
      throw EInOutError(std::move(parts));
    }
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool inPlaceAllowed = exists && S_ISREG(st.st_mode);

  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) Fail(kCannotWrite, fileName, errno);
  RemoveLeftovers(dir.Get());

  // The new content in a file of its own: its owner, mode and bytes, on disk.
  auto prepare = [&](int fd) {
    mode_t newMode = mode;
    // The file keeps its owner and group when another user (root) saves it.
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // A colleague's file in a group folder: the new file is the saver's, as
      // editors make it, in the file's group where the saver may give it that.
      // Where not even the group is kept, its members keep only what everyone
      // has, so that the saver's own group gains nothing.
      if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) newMode = (mode & ~070) | ((mode & 07) << 3);
      newMode &= ~(S_ISUID | S_ISGID);
    }
    ::fchmod(fd, newMode);  // best effort: the content matters more than its mode
    return WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL);
  };
  auto finish = [&] {
    // Makes the new name itself durable; a failure here loses nothing written.
    ::fsync(dir.Get());
  };

  // Made unnamed where the system can, the new content gets a name only when
  // complete, so that a save killed half-way leaves nothing behind.
  {
    Fd temp(::openat(dir.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (temp.Get() < 0) {
      const int error = errno;
      // A folder in which no new file can be made: the file is rewritten where it is.
      if (IsPermissionError(error) && inPlaceAllowed) return RewriteInPlace(target, fileName, bytes);
      // Anything but "no unnamed files here" (an older or a network file system) ends the save.
      if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) Fail(kCannotWrite, fileName, error);
    } else {
      ::flock(temp.Get(), LOCK_EX | LOCK_NB);  // held once it has a name
      if (!prepare(temp.Get())) Fail(kCannotWrite, fileName, errno);
      // A new file takes its name at once; an existing one is replaced
      // through a temporary name that is renamed over it right away.
      if (!exists && LinkUnnamed(temp.Get(), dir.Get(), base)) return finish();
      for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomTempName();
        if (LinkUnnamed(temp.Get(), dir.Get(), name)) {
          if (::renameat(dir.Get(), name.c_str(), dir.Get(), base.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(dir.Get(), name.c_str(), 0);
            Fail("ファイルを置き換えられません", fileName, error);
          }
          return finish();
        }
        if (errno != EEXIST) break;
      }
      // Linking failed (no /proc, say): the content is written again, named.
    }
  }

  std::string tempName;
  Fd temp(CreateNamedTemp(dir.Get(), mode, tempName));
  if (temp.Get() < 0) {
    if (IsPermissionError(errno) && inPlaceAllowed) return RewriteInPlace(target, fileName, bytes);
    Fail(kCannotWrite, fileName, errno);
  }
  // Removed on every failure below.
  struct RemoveOnFailure {
    int dirFd;
    const std::string& name;
    bool renamed = false;
    ~RemoveOnFailure() {
      if (!renamed) ::unlinkat(dirFd, name.c_str(), 0);
    }
  } cleanup{dir.Get(), tempName};
  if (!prepare(temp.Get())) Fail(kCannotWrite, fileName, errno);
  if (::renameat(dir.Get(), tempName.c_str(), dir.Get(), base.c_str()) != 0)
    Fail("ファイルを置き換えられません", fileName, errno);
  cleanup.renamed = true;
  finish();
}

void RemoveSaveLeftovers(const std::string& folderOrFile) {
  if (folderOrFile.empty() || folderOrFile.find('\0') != std::string::npos) return;
  std::string folder = folderOrFile;
  struct stat st {};
  if (::stat(folderOrFile.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::string target = folderOrFile;
    if (FollowLinks(target) != Followed::kDone) return;  // no save writes there
    folder = FolderOf(target);
  }
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) RemoveLeftovers(dir.Get());
}

std::string RefusedLinkOnTheWayTo(const std::string& fileName) {
  std::string target = fileName;
  return FollowLinks(target) == Followed::kRefused ? target : std::string();
}

}  // namespace zecon
