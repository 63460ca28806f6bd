/*
 * Every read calls Need before it touches the data; Need throws EGIFTruncated when fewer bytes
 * remain than asked, and otherwise the bytes are copied and pos_ advances.
 */
#include "image/GIFReader.h"

#include <cstring>

namespace img {

void TGIFReader::Need(size_t count) const {
  // Comparing against size_ - pos_ cannot overflow for a huge count, and since each read checks
  // first, pos_ never passes size_.
  if (count > size_ - pos_) throw EGIFTruncated("Stream read error");
}

uint8_t TGIFReader::ReadByte() {
  Need(1);
  return data_[pos_++];
}

uint16_t TGIFReader::ReadWord() {
  Need(2);
  // Low byte first: the bytes 0x34 0x12 give 0x1234.
  uint16_t value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return value;
}

void TGIFReader::ReadBytes(void* out, size_t count) {
  Need(count);
  if (count) std::memcpy(out, data_ + pos_, count);
  pos_ += count;
}

std::string TGIFReader::ReadString(size_t count) {
  Need(count);
  std::string text(reinterpret_cast<const char*>(data_ + pos_), count);
  pos_ += count;
  return text;
}

void TGIFReader::Skip(size_t count) {
  Need(count);
  pos_ += count;
}

}  // namespace img
