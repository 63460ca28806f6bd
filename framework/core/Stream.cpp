/*
 * Builds the stream classes on three primitives: Read, Write and Seek. The base class derives
 * position, size, exact-count transfers and copying from them. The memory stream keeps its bytes
 * in a vector with its own position, and the file stream forwards to C stdio. ReadBuffer and
 * WriteBuffer turn short transfers into exceptions, so their callers never see a partial count. A
 * file that cannot be opened raises from the constructor, so no unopened file stream object
 * exists.
 */
#include "framework/core/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "framework/core/Exception.h"

namespace fw {

// Finds the size by seeking to the end and back, so it needs a seekable stream; the position is
// restored before it returns.
int64_t TStream::Size() {
  int64_t here = Seek(0, TSeekOrigin::soCurrent);
  int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return end;
}

// A stream that cannot change size keeps this; the memory stream overrides it.
void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  // Read may move fewer bytes than asked, so this loops. A result of zero or less means nothing
  // more will come and raises EReadError instead of looping forever.
  while (count > 0) {
    int64_t got = Read(out, count);
    if (got <= 0) throw EReadError("Stream read error");
    out += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  // One Write call must take every byte, and a partial write is not retried. A count of zero or
  // less writes nothing and succeeds.
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 means the whole source: it is rewound and its full size is copied, so an empty
  // source copies nothing and returns 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t total = count;
  // Small copies get a buffer only as large as they need, and large copies pass through it in
  // repeated chunks.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 61440) + 1));
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    count -= n;
  }
  return total;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // available is negative when position_ was sought past the end; such reads return 0, like reads
  // at the end.
  int64_t available = static_cast<int64_t>(data_.size()) - position_;
  if (count <= 0 || available <= 0) return 0;
  int64_t n = std::min(count, available);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, and resize fills any gap between the old end and
  // position_ with zero bytes.
  if (position_ + count > static_cast<int64_t>(data_.size()))
    data_.resize(static_cast<size_t>(position_ + count));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? position_
                                                    : static_cast<int64_t>(data_.size());
  // A position below 0 is clamped to 0, and a position past the end is allowed. Example: Seek(-5,
  // soCurrent) at position 3 gives 0.
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  // Shrinking pulls the position back to the new end.
  position_ = std::min(position_, static_cast<int64_t>(data_.size()));
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // Always reads from the start of the source, wherever it stood, and replaces all current
  // contents.
  source.SetPosition(0);
  int64_t size = source.Size();
  data_.resize(static_cast<size_t>(size));
  if (size > 0) source.ReadBuffer(data_.data(), size);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  TFileStream file(file_name, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& file_name) {
  TFileStream file(file_name, fmCreate);
  file.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

TFileStream::TFileStream(const std::string& file_name, uint32_t mode) : file_name_(file_name) {
  // Exactly fmCreate opens with creation or truncation. Otherwise the low two bits choose update
  // or read-only, and bits such as fmShareDenyWrite do not affect the open.
  const char* how = mode == fmCreate ? "w+b"
                    : (mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite ? "r+b"
                                                                                 : "rb";
  file_ = std::fopen(file_name.c_str(), how);
  if (!file_) {
    // The system text comes from errno straight after the failed fopen.
    std::string text = std::strerror(errno);
    if (mode == fmCreate)
      throw EFCreateError("Cannot create file \"" + file_name + "\". " + text);
    throw EFOpenError("Cannot open file \"" + file_name + "\". " + text);
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // fread's count is returned as is, so a short read at the end of the file makes ReadBuffer
  // raise.
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                  : SEEK_END;
  // fseek takes a long, so the offset is narrowed to long. A failed seek returns -1; otherwise the
  // new position comes from ftell.
  if (std::fseek(file_, static_cast<long>(offset), whence) != 0) return -1;
  return static_cast<int64_t>(std::ftell(file_));
}

}  // namespace fw
