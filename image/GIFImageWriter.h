#pragma once
// Writes a picture as a GIF file: the signature ("GIF89a" when anything
// needs it), the screen descriptor and global colour table, the loop
// extension of an animation, the frames, the comment and the trailer.
#include <cstdint>
#include <vector>

namespace img {

class TGIFImage;

class TGIFImageWriter {
 public:
  explicit TGIFImageWriter(const TGIFImage& image) : image_(image) {}

  std::vector<uint8_t> Write() const;

 private:
  const TGIFImage& image_;
};

}  // namespace img
