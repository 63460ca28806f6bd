// Implements for every platform (InOutErrorText.h): EInOutError with the
// runtime's text for its code.
#include "framework/platform/common/InOutErrorText.h"

#include "framework/platform/FileRoutines.h"

namespace fw {

std::string InOutErrorText(int code) {
  switch (code) {
    case io_codes::kFileNotFound: return "File not found";
    case io_codes::kPathNotFound: return "Path not found";
    case io_codes::kTooManyOpenFiles: return "Too many open files";
    case io_codes::kAccessDenied: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 102: return "File not assigned";
    case io_codes::kFileNotOpen: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    // A code with no case of its own reads as "I/O error " followed by its number in decimal.
    default: return "I/O error " + std::to_string(code);
  }
}

// Always throws. The exception carries both the code and the text InOutErrorText gives for it, so
// a handler can test the number and still show the message.
void RaiseInOutError(int code) { throw EInOutError(code, InOutErrorText(code)); }

}  // namespace fw
