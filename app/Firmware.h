#pragma once
// The firmware image: "VIDorud.bin" in the program's own folder. It is
// checked before the transfer page shows (a regular, readable, non-empty
// file; with a pinned build, exactly the build's firmware), and the upload
// reads it again through a stream that fails rather than send bytes other
// than the ones checked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/platform/FileRoutines.h"

constexpr const char* kFirmwareName = "VIDorud.bin";

// The firmware a release build ships with, taken at configure time.
struct TFirmwarePin {
  int64_t Size = 0;
  std::string Sha256;  // lower-case hex
};
// The build's pin; none for builds configured without a firmware file.
std::optional<TFirmwarePin> BuildFirmwarePin();

struct TFirmwareFacts {
  std::string Path;
  int64_t Size = 0;
  std::string Sha256;  // lower-case hex
  bool Pinned = false;
};

// Why the firmware cannot be used; the message says it in plain words with
// the full path and what to do, ready for the error box.
class EFirmwareError : public fw::Exception {
 public:
  EFirmwareError(std::string message, std::string cause)
      : fw::Exception(std::move(message)), Cause(std::move(cause)) {}
  std::string Cause;  // a short tag for the support log
};

// Reads the whole file once. Raises EFirmwareError.
TFirmwareFacts CheckFirmware(const std::string& path, const std::optional<TFirmwarePin>& pin);

// The checked file, read for the upload: others may not write to it
// meanwhile where the platform allows, and once the checked size has been
// read the bytes' SHA-256 must equal the checked one and the file must end
// there, else the read raises EFirmwareChanged before the last bytes go out.
class EFirmwareChanged : public fw::Exception {
 public:
  using fw::Exception::Exception;
};

class TCheckedFirmwareStream : public fw::TStream {
 public:
  explicit TCheckedFirmwareStream(const TFirmwareFacts& facts);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, fw::TSeekOrigin origin) override;
  int64_t Size() override { return facts_.Size; }

 private:
  void VerifyEnd();

  TFirmwareFacts facts_;
  fw::TUntypedFile file_;
  int64_t position_ = 0;
  struct THashState;
  std::shared_ptr<THashState> hash_;
};
