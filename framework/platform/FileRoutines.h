#pragma once
// The runtime's file routines for untyped files: open an existing file in a
// file mode, ask its size, close it. Failures raise EInOutError with the
// runtime's code and text ("File not found" 2, "Path not found" 3, "Too many
// open files" 4, "File access denied" 5, ...).
#include <cstdint>
#include <string>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"

namespace fw {

// Whether `name` is an existing folder.
bool DirectoryExists(const std::string& name);

// The full path of `name`: from the working folder, with "." and ".."
// resolved; `name` itself when that cannot be made.
std::string ExpandFileName(const std::string& name);

// The runtime's text for an I/O error code ("I/O error N" for others).
std::string InOutErrorText(int code);
// The I/O error code of a system error (errno on Linux; on Windows the
// system's own codes are the runtime's).
int InOutErrorCode(int system_error);

// An open untyped file (record size 1). Closed by CloseFile or at the latest
// by the destructor.
class TUntypedFile {
 public:
  TUntypedFile() = default;
  ~TUntypedFile();
  TUntypedFile(const TUntypedFile&) = delete;
  TUntypedFile& operator=(const TUntypedFile&) = delete;

  // Opens the existing file `name` in `mode` (fmOpenRead, fmOpenWrite or
  // fmOpenReadWrite; the runtime's default mode is fmOpenReadWrite). A folder of that name cannot
  // be opened as a file: "File access denied".
  void Reset(const std::string& name, uint32_t mode);
  // Size in bytes; "File not open" (103) when closed.
  int64_t FileSize() const;
  // Reads up to count bytes at the file position; returns how many were
  // read, 0 at the end of the file.
  int64_t BlockRead(void* buffer, int64_t count);
  // Whether the open file is a plain file on a disk, not a device, pipe or
  // socket.
  bool IsRegular() const;
  void CloseFile();
  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  // A descriptor on Linux, a file handle on Windows; -1 is none on both.
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

}  // namespace fw
