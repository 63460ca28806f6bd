// Implements for Windows (FileRoutines.h): the runtime's file routines,
// CreateFile with the access the mode asks for and read and write sharing, as
// the runtime opens files; the system's error codes are the runtime's I/O
// error codes.
#include "framework/platform/FileRoutines.h"
#include "framework/platform/common/InOutErrorText.h"
#include "framework/platform/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>

namespace fw {
namespace {

using namespace io_codes;

HANDLE Handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

using win32::Wide;

}  // namespace

// Asks GetFullPathNameW twice: first with no buffer for the size it needs, then into a buffer of
// that size. Any failure gives back the name as it was passed.
std::string ExpandFileName(const std::string& name) {
  std::wstring wide = Wide(name);
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  // On success the second call returns the length without the terminator. For C:\dir and "a.txt"
  // the first call gives 13 and the second 12, and resize(12) drops the trailing L'\0'. A result
  // of at least 13 means the buffer was too small, which is treated as a failure.
  if (n == 0 || n >= full.size()) return name;
  full.resize(n);
  return win32::Narrow(full);
}

// Turns malformed-name errors into kPathNotFound. Every other system code passes through
// unchanged, as the runtime's code.
int InOutErrorCode(int system_error) {
  switch (system_error) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return kPathNotFound;
    default: return system_error;
  }
}

// Only an open file holds a handle to close.
TUntypedFile::~TUntypedFile() {
  if (IsOpen()) ::CloseHandle(Handle(handle_));
}

// Any handle this object already holds is closed first, so reopening releases it.
void TUntypedFile::Reset(const std::string& name, uint32_t mode) {
  CloseFile();
  if (name.empty()) RaiseInOutError(kFileNotFound);
  // The low two bits of mode hold the access. Values other than fmOpenRead and fmOpenWrite open
  // for both reading and writing.
  uint32_t access = mode & 3;
  DWORD desired = access == fmOpenRead ? GENERIC_READ : access == fmOpenWrite ? GENERIC_WRITE
                                                                              : GENERIC_READ | GENERIC_WRITE;
  DWORD share = (mode & fmShareDenyWrite) ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // OPEN_EXISTING never creates a file, so a missing name ends in the system's not-found code.
  HANDLE h = ::CreateFileW(Wide(name).c_str(), desired, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseInOutError(InOutErrorCode(static_cast<int>(::GetLastError())));
  // A folder opens only with backup semantics, so this is a second guard.
  BY_HANDLE_FILE_INFORMATION info{};
  // If the file's information cannot be read, the result is treated the same as a folder. The
  // handle is closed before the error is reported.
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);
    RaiseInOutError(kAccessDenied);
  }
  // handle_ is set only after every check passes, so a failed Reset leaves the object closed.
  handle_ = reinterpret_cast<intptr_t>(h);
}

int64_t TUntypedFile::FileSize() const {
  if (!IsOpen()) RaiseInOutError(kFileNotOpen);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(handle_), &size)) RaiseInOutError(InOutErrorCode(static_cast<int>(::GetLastError())));
  return static_cast<int64_t>(size.QuadPart);
}

// FILE_TYPE_DISK leaves out pipes and character devices such as the console.
bool TUntypedFile::IsRegular() const { return IsOpen() && ::GetFileType(Handle(handle_)) == FILE_TYPE_DISK; }

int64_t TUntypedFile::BlockRead(void* buffer, int64_t count) {
  if (!IsOpen()) RaiseInOutError(kFileNotOpen);
  // ReadFile takes a DWORD count, so one call reads at most 1 << 30 bytes. A request for 3 GiB
  // returns at most 1 GiB, and the caller asks again for the rest.
  DWORD want = static_cast<DWORD>(std::min<int64_t>(count, 1 << 30));
  DWORD got = 0;
  if (!::ReadFile(Handle(handle_), buffer, want, &got, nullptr))
    RaiseInOutError(InOutErrorCode(static_cast<int>(::GetLastError())));
  // got may be less than want; 0 means end of file.
  return got;
}

bool DirectoryExists(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(Wide(name).c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES and so false.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void TUntypedFile::CloseFile() {
  if (!IsOpen()) return;
  ::CloseHandle(Handle(handle_));
  // kNoHandle makes IsOpen false, so the destructor and a second CloseFile do nothing.
  handle_ = kNoHandle;
}

}  // namespace fw
