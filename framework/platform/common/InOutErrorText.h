#pragma once
// Inside the platform layer only: the runtime's I/O error codes, shared by
// the file routines of every platform.
namespace fw {

namespace io_codes {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kFileNotOpen = 103;
}  // namespace io_codes

// Raises EInOutError with the code and the runtime's text for it.
[[noreturn]] void RaiseInOutError(int code);

}  // namespace fw
