/*
 * Writes an upload to a hidden temporary file whose random name is created exclusively, and counts
 * the bytes written. Commit closes the file and renames it to its final name. The destructor
 * deletes the temporary file unless Commit succeeded, so Write calls must all come before one
 * Commit.
 */
#include "tools/modem-sim/StoredFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "tools/modem-sim/SimErrors.h"

namespace modemsim {
namespace {

constexpr int kNameAttempts = 8;

// Eight hex digits taken from a single random_device draw, lowest nibble first.
std::string RandomSuffix() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device random;
  uint32_t v = random();
  std::string s;
  for (int i = 0; i < 8; ++i, v >>= 4) s.push_back(kHex[v & 15]);
  return s;
}

}  // namespace

StoredFile::StoredFile(const std::filesystem::path& folder, const std::string& name)
    : final_(folder / name) {
  // Retries with a fresh suffix, up to 8 times, only while the name is taken (EEXIST); any other
  // error ends the loop at once.
  for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
    temp_ = folder / ("." + name + "." + RandomSuffix() + ".part");
    // "x": never reuse a name another transfer is writing.
    file_.reset(std::fopen(temp_.c_str(), "wbx"));
    if (!file_ && errno != EEXIST) break;
  }
  // errno still holds the result of the last fopen.
  if (!file_) throw EStoreError("cannot create " + temp_.string() + ": " + std::strerror(errno));
}

StoredFile::~StoredFile() {
  // The file is closed before it is removed.
  file_.reset();
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
  }
}

void StoredFile::Write(const uint8_t* data, size_t length) {
  if (!file_) throw EStoreError("write after the file was closed: " + temp_.string());
  // A zero length skips fwrite, and the size is unchanged.
  if (length > 0 && std::fwrite(data, 1, length, file_.get()) != length)
    throw EStoreError("cannot write " + temp_.string() + ": " + std::strerror(errno));
  size_ += length;
}

void StoredFile::Commit() {
  if (!file_) throw EStoreError("file already closed: " + temp_.string());
  // fclose reports a failed final flush (a full disk); the rename must not
  // publish a file that lost its tail.
  std::FILE* f = file_.release();
  if (std::fclose(f) != 0)
    throw EStoreError("cannot write " + temp_.string() + ": " + std::strerror(errno));
  std::error_code error;
  std::filesystem::rename(temp_, final_, error);
  if (error) throw EStoreError("cannot rename to " + final_.string() + ": " + error.message());
  // Set only after a successful rename; after any failure the destructor still removes the
  // temporary file.
  committed_ = true;
}

}  // namespace modemsim
