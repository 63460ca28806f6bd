/*
 * Runs the untyped file routines on POSIX calls and reports each failure as EInOutError with a
 * runtime code and text. open, fstat and close report errno values; InOutErrorCode turns these
 * into runtime codes, and MissingCode splits ENOENT into a missing file or a missing folder.
 * RaiseInOutError pairs the code with InOutErrorText and throws.
 */
#include "framework/platform/FileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fw {
namespace {

// Runtime I/O codes; their texts are in InOutErrorText below.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kFileNotOpen = 103;

[[noreturn]] void RaiseInOutError(int code) { throw EInOutError(code, InOutErrorText(code)); }

// ENOENT means a missing file when its folder exists, else a missing path.
int MissingCode(const std::string& name) {
  // "/data/x.txt" gives 2 when /data is an existing folder and 3 otherwise (also when /data is a
  // plain file). "x.txt" and "/x.txt" give 2 without calling stat.
  size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat info {};
  std::string folder = name.substr(0, slash);
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kFileNotFound : kPathNotFound;
}

}  // namespace

std::string InOutErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 102: return "File not assigned";
    case kFileNotOpen: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    // For example, code 200 reads "I/O error 200".
    default: return "I/O error " + std::to_string(code);
  }
}

int InOutErrorCode(int errno_value) {
  switch (errno_value) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    // Any other errno value passes through unchanged as the code, so its text is "I/O error N".
    default: return errno_value;
  }
}

TUntypedFile::~TUntypedFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Any file already open is closed first, so a failed Reset leaves the object closed. An empty name
// fails with code 2 without a system call.
void TUntypedFile::Reset(const std::string& name, uint32_t mode) {
  CloseFile();
  if (name.empty()) RaiseInOutError(kFileNotFound);
  uint32_t access = mode & 3;
  // Access values other than read and write open the file read-write. There is no O_CREAT, so a
  // missing file is never created.
  int flags = access == fmOpenRead ? O_RDONLY : access == fmOpenWrite ? O_WRONLY : O_RDWR;
  int fd = ::open(name.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    RaiseInOutError(error == ENOENT ? MissingCode(name) : InOutErrorCode(error));
  }
  struct stat info {};
  // Opening a folder read-only succeeds on POSIX, so it is caught here, its descriptor is closed
  // and access denied is raised.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    RaiseInOutError(kAccessDenied);
  }
  // Stored only after every check has passed.
  fd_ = fd;
}

int64_t TUntypedFile::FileSize() const {
  if (fd_ < 0) RaiseInOutError(kFileNotOpen);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) RaiseInOutError(InOutErrorCode(errno));
  return static_cast<int64_t>(info.st_size);
}

// Calling CloseFile again does nothing; -1 marks the file as closed.
void TUntypedFile::CloseFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace fw
