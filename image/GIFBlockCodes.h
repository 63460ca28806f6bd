#pragma once
// The bytes that open a GIF file's blocks, shared by the reader and the writer.
#include <cstdint>

namespace img {

constexpr uint8_t kExtensionIntroducer = '!';
constexpr uint8_t kImageSeparator = ',';
constexpr uint8_t kTrailer = ';';

}  // namespace img
