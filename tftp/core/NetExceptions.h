#pragma once
// The exception classes of the network components. Every one carries its
// ready-to-show message; the socket errors also carry the platform code.
#include <string>

#include "framework/core/Exception.h"

namespace tftp {

class ENetException : public fw::Exception {
 public:
  using Exception::Exception;
};

FW_DECLARE_EXCEPTION(ESilentException, ENetException);
FW_DECLARE_EXCEPTION(EConnClosedGracefully, ESilentException);
FW_DECLARE_EXCEPTION(EInvalidServiceName, ENetException);
FW_DECLARE_EXCEPTION(EInvalidSocket, ENetException);
FW_DECLARE_EXCEPTION(EStackError, ENetException);
FW_DECLARE_EXCEPTION(EStackInitializationFailed, EStackError);
FW_DECLARE_EXCEPTION(EStackSetSizeExceeded, EStackError);
FW_DECLARE_EXCEPTION(ESocketHandleError, ENetException);
FW_DECLARE_EXCEPTION(EPackageSizeTooBig, ESocketHandleError);
FW_DECLARE_EXCEPTION(ENotAllBytesSent, ESocketHandleError);

class ESocketError : public ENetException {
 public:
  ESocketError(int error_code, std::string message)
      : ENetException(std::move(message)), error_code_(error_code) {}
  int ErrorCode() const { return error_code_; }

 private:
  int error_code_;
};

// The library could not be loaded or an entry was called before loading.
// The message is the title, then ": " and the system's text for a non-zero code.
class ESocketLibraryError : public ENetException {
 public:
  ESocketLibraryError(std::string title, int system_error_code);
  int SystemErrorCode() const { return system_error_code_; }
  const std::string& SystemErrorText() const { return system_error_text_; }
  const std::string& ErrorTitle() const { return error_title_; }

 private:
  int system_error_code_;
  std::string system_error_text_;
  std::string error_title_;
};

}  // namespace tftp
