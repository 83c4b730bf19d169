#include "controls/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "controls/Errors.h"
#include "text/Cp932.h"

namespace zecon {

std::string InOutErrorText(const std::string& what, const std::string& fileName, int errorNumber) {
  std::string text = Sjis("ファイル入出力エラー: ") + what + " (" + Sjis(fileName);
  if (errorNumber != 0) text += ": " + Sjis(std::strerror(errorNumber));
  return text + ")";
}

namespace {

[[noreturn]] void Fail(const char* whatUtf8, const std::string& fileName, int errorNumber) {
  throw EInOutError(InOutErrorText(Sjis(whatUtf8), fileName, errorNumber));
}

// The temporary file of one save: removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  bool Opened() const { return fd_ >= 0; }
  // Closes the descriptor; the close result, as close() gives it.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void Renamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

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

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void ReplaceFileContents(const std::string& fileName, std::string_view bytes) {
  const char* cannotWrite = "ファイルに書き込めません";
  if (fileName.empty() || fileName.find('\0') != std::string::npos)
    Fail("ファイル名が正しくありません", fileName, 0);

  // A link is kept: the file it names is the one replaced.
  std::string target = fileName;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    // Renaming would replace a file that may not be written; refuse as
    // rewriting it in place would.
    if (S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) != 0)
      Fail(cannotWrite, fileName, errno);
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  TemporaryFile temp(FolderOf(target) + ".zecon-save-XXXXXX");
  if (!temp.Opened()) Fail(cannotWrite, fileName, errno);
  ::fchmod(temp.Fd(), mode);  // best effort: the content matters more than its mode
  if (!WriteAll(temp.Fd(), bytes)) Fail(cannotWrite, fileName, errno);
  if (::fsync(temp.Fd()) != 0 && errno != EINVAL) Fail(cannotWrite, fileName, errno);
  if (temp.Close() != 0) Fail(cannotWrite, fileName, errno);
  if (::rename(temp.Path().c_str(), target.c_str()) != 0)
    Fail("ファイルを置き換えられません", fileName, errno);
  temp.Renamed();

  // Makes the rename itself durable; a failure here loses nothing already written.
  std::string folder = FolderOf(target);
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace zecon
