// Implements for Linux (FileRoutines.h): the runtime's file routines over
// open/read/write/close, errno as the runtime's I/O error codes.
#include "framework/platform/FileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "framework/platform/common/InOutErrorText.h"

namespace fw {
namespace {

using namespace io_codes;

// ENOENT means a missing file when its folder exists, else a missing path.
int MissingCode(const std::string& name) {
  // A name without a slash, or with only a leading one such as "/x", lies in the current or root
  // folder and counts as a missing file. For "/tmp/none/a.txt", a failed stat of "/tmp/none" gives
  // kPathNotFound.
  size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  struct stat info {};
  std::string folder = name.substr(0, slash);
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kFileNotFound : kPathNotFound;
}

}  // namespace

std::string ExpandFileName(const std::string& name) {
  std::error_code error;
  std::filesystem::path expanded = std::filesystem::absolute(name, error);
  // If absolute fails, the name comes back unchanged. lexically_normal removes "." and ".." by
  // text alone and does not resolve links.
  return error ? name : expanded.lexically_normal().string();
}

int InOutErrorCode(int system_error) {
  switch (system_error) {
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
    // Any other errno is passed on unchanged as the code.
    default: return system_error;
  }
}

TUntypedFile::~TUntypedFile() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

void TUntypedFile::Reset(const std::string& name, uint32_t mode) {
  // Any open file is closed first, so a Reset that raises leaves the object closed.
  CloseFile();
  if (name.empty()) RaiseInOutError(kFileNotFound);
  uint32_t access = mode & 3;
  // Only the two low bits of the mode choose the access, and any value other than read or write
  // opens read-write.
  int flags = access == fmOpenRead ? O_RDONLY : access == fmOpenWrite ? O_WRONLY : O_RDWR;
  // Not blocking: a pipe of that name must not hold the caller until some
  // writer comes; reads of plain files are not affected.
  int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int error = errno;
    RaiseInOutError(error == ENOENT ? MissingCode(name) : InOutErrorCode(error));
  }
  struct stat info {};
  // A directory can be opened read-only, so fstat rejects it here. The descriptor is closed before
  // raising, because RaiseInOutError does not return.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    RaiseInOutError(kAccessDenied);
  }
  handle_ = fd;
}

int64_t TUntypedFile::FileSize() const {
  if (!IsOpen()) RaiseInOutError(kFileNotOpen);
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) RaiseInOutError(InOutErrorCode(errno));
  return static_cast<int64_t>(info.st_size);
}

bool TUntypedFile::IsRegular() const {
  struct stat info {};
  return IsOpen() && ::fstat(static_cast<int>(handle_), &info) == 0 && S_ISREG(info.st_mode);
}

int64_t TUntypedFile::BlockRead(void* buffer, int64_t count) {
  if (!IsOpen()) RaiseInOutError(kFileNotOpen);
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buffer, static_cast<size_t>(count));
    // The result is the bytes read, which may be fewer than count, and 0 at end of file. A read
    // cut short by a signal is retried.
    if (n >= 0) return n;
    if (errno != EINTR) RaiseInOutError(InOutErrorCode(errno));
  }
}

bool DirectoryExists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void TUntypedFile::CloseFile() {
  if (!IsOpen()) return;
  ::close(static_cast<int>(handle_));
  // Resetting the handle makes IsOpen false, so the destructor does not close the descriptor a
  // second time.
  handle_ = kNoHandle;
}

}  // namespace fw
