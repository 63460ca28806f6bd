/*
 * Reads and writes pictures as binary PPM. Load parses and checks the P6 header, then packs each
 * three-byte sample into one 0x00RRGGBB word. Save writes the same header and unpacks each word
 * back into three bytes.
 */
#include "RgbImage.h"

#include <fstream>

namespace e2e {

bool TRgbImage::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> Width >> Height >> maxval;
  in.get();  // the one blank before the samples
  // The 8192 cap bounds the buffer to at most 8192*8192*3 bytes before it is allocated.
  if (!in || magic != "P6" || maxval != 255 || Width <= 0 || Height <= 0 || Width > 8192 || Height > 8192)
    return false;
  std::string bytes(static_cast<size_t>(Width) * Height * 3, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  // Pixels is changed only after the whole sample block was read.
  Pixels.resize(static_cast<size_t>(Width) * Height);
  for (size_t i = 0; i < Pixels.size(); ++i) {
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + i * 3;
    // For example, the bytes 0x12 0x34 0x56 become 0x00123456.
    Pixels[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  return true;
}

bool TRgbImage::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "P6\n" << Width << " " << Height << "\n255\n";
  for (uint32_t rgb : Pixels) {
    char p[3] = {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
    out.write(p, 3);
  }
  return static_cast<bool>(out);
}

}  // namespace e2e
