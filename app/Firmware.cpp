/*
 * Checks the firmware file once, then streams it for the upload and proves that the bytes sent are
 * the ones checked. CheckFirmware opens the path, hashes it in 64 KiB chunks while counting its
 * size, and refuses files that are not plain, are empty or, with a pin, differ in size or SHA-256.
 * It turns each runtime I/O error code into a plain-words EFirmwareError. TCheckedFirmwareStream
 * takes the resulting facts, reopens the path asking that writes be denied, and hashes every read;
 * on the read that reaches the checked size it verifies the file's end and digest before
 * returning.
 */
#include "app/Firmware.h"

#include <algorithm>
#include <array>
#include <vector>

#include "framework/core/Sha256.h"

namespace {

constexpr int64_t kChunk = 64 * 1024;

// I/O error codes of the runtime that have a plain-words text here.
enum : int { kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kSharingViolation = 32, kLockViolation = 33 };

std::string HexOf(const fw::TSha256::TDigest& digest) { return fw::TSha256::Hex(digest); }

const std::string kPutBeside =
    "Put " + std::string(kFirmwareName) + " in the same folder as this program, then press Next again.";

[[noreturn]] void Refuse(const std::string& what, const std::string& path, const std::string& todo,
                         const std::string& cause) {
  // The box text is the headline, the path, a blank line and what to do, joined by CR LF; the
  // short cause goes separately to the support log.
  throw EFirmwareError(what + "\r\n" + path + "\r\n\r\n" + todo, cause);
}

[[noreturn]] void RefuseOpen(const fw::EInOutError& error, const std::string& path) {
  // Refuse never returns, so no case falls through into the next one.
  switch (error.ErrorCode) {
    case kFileNotFound:
    case kPathNotFound:
      Refuse("The firmware file was not found:", path, kPutBeside, "not found");
    case kAccessDenied:
      // Access denied on a path that is a directory is reported as a folder, not as missing
      // rights.
      if (fw::DirectoryExists(path))
        Refuse("The firmware file is a folder, not a file:", path, kPutBeside, "a folder");
      Refuse("The firmware file cannot be read: access to it is denied.", path,
             "Copy " + std::string(kFirmwareName) + " into the same folder as this program again, then press Next again.",
             "access denied");
    case kSharingViolation:
    case kLockViolation:
      Refuse("The firmware file is in use by another program and cannot be read:", path,
             "Close the program that uses it, then press Next again.", "in use by another program");
    default:
      Refuse("The firmware file could not be read (" + error.Message() + "):", path, kPutBeside,
             "I/O error " + std::to_string(error.ErrorCode));
  }
}

}  // namespace

struct TCheckedFirmwareStream::THashState {
  fw::TSha256 sha;
};

TFirmwareFacts CheckFirmware(const std::string& path, const std::optional<TFirmwarePin>& pin) {
  fw::TUntypedFile file;
  try {
    file.Reset(path, fw::fmOpenRead);
  } catch (const fw::EInOutError& e) {
    RefuseOpen(e, path);
  }
  // Opening can succeed on something that is not a plain file, so this check is needed after the
  // open.
  if (!file.IsRegular())
    Refuse("The firmware file is not a plain file:", path, kPutBeside, "not a plain file");
  TFirmwareFacts facts;
  facts.Path = path;
  fw::TSha256 sha;
  std::vector<uint8_t> chunk(kChunk);
  try {
    for (;;) {
      int64_t n = file.BlockRead(chunk.data(), kChunk);
      if (n == 0) break;
      sha.Update(chunk.data(), static_cast<size_t>(n));
      facts.Size += n;
    }
  } catch (const fw::EInOutError& e) {
    // Errors in the middle of reading go through the same code-to-text table as errors on opening.
    RefuseOpen(e, path);
  }
  facts.Sha256 = HexOf(sha.Final());
  // The size is known only after the whole file has been read, so an empty file is refused after
  // hashing.
  if (facts.Size == 0)
    Refuse("The firmware file is empty:", path,
           "Get the upgrade again and put its " + std::string(kFirmwareName) +
               " in the same folder as this program, then press Next again.",
           "empty");
  if (pin) {
    // Both the byte count and the lower-case hex digest must match; a file of the right size with
    // other bytes is refused too.
    if (facts.Size != pin->Size || facts.Sha256 != pin->Sha256)
      Refuse("The firmware file is damaged or is not the firmware for this upgrade:", path,
             "Please get the upgrade again.", "not the pinned firmware");
    facts.Pinned = true;
  }
  return facts;
}

TCheckedFirmwareStream::TCheckedFirmwareStream(const TFirmwareFacts& facts)
    : facts_(facts), hash_(std::make_shared<THashState>()) {
  file_.Reset(facts_.Path, fw::fmOpenRead | fw::fmShareDenyWrite);
}

int64_t TCheckedFirmwareStream::Read(void* buffer, int64_t count) {
  // Reads never go past the checked size: with Size 100, position 96 and a request for 10, only 4
  // bytes are read. Once the end is reached, every later read returns 0.
  count = std::min(count, facts_.Size - position_);
  int64_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    int64_t n = file_.BlockRead(bytes + done, count - done);
    // A zero-length read before the checked bytes are all in means the file has lost bytes since
    // the check.
    if (n == 0) throw EFirmwareChanged("The firmware file became shorter while it was being sent");
    done += n;
  }
  hash_->sha.Update(bytes, static_cast<size_t>(done));
  position_ += done;
  // The done > 0 guard runs VerifyEnd only once, on the read that reaches the end. Because the
  // check comes before the return, a mismatch throws instead of handing over the last block.
  if (done > 0 && position_ == facts_.Size) VerifyEnd();
  return done;
}

void TCheckedFirmwareStream::VerifyEnd() {
  uint8_t extra = 0;
  // A one-byte probe past the checked size shows whether the file has grown.
  if (file_.BlockRead(&extra, 1) != 0)
    throw EFirmwareChanged("The firmware file became longer while it was being sent");
  if (HexOf(hash_->sha.Final()) != facts_.Sha256)
    throw EFirmwareChanged("The firmware file changed while it was being sent");
}

// Writing is refused by reporting 0 bytes written.
int64_t TCheckedFirmwareStream::Write(const void*, int64_t) { return 0; }

// Only two calls pass: offset 0 from the current position, or the current position from the
// beginning. Both just return the position; anything else throws.
int64_t TCheckedFirmwareStream::Seek(int64_t offset, fw::TSeekOrigin origin) {
  // Read once, from the start to the end: only the position can be asked.
  if (!(offset == 0 && origin == fw::TSeekOrigin::soCurrent) &&
      !(origin == fw::TSeekOrigin::soBeginning && offset == position_))
    throw fw::EStreamError("The firmware can only be read from start to end");
  return position_;
}
