#pragma once
// Reads a GIF file's bytes into a picture: the screen descriptor and global
// colour table, the extensions, the frames, and the comments after the last
// frame. A file cut short after its frames keeps them when damage is
// tolerated.
#include <cstddef>
#include <cstdint>

namespace img {

class TGIFImage;
class TGIFReader;

class TGIFImageReader {
 public:
  explicit TGIFImageReader(TGIFImage& image) : image_(image) {}

  void Parse(const uint8_t* data, size_t size);

 private:
  void ReadScreen(TGIFReader& reader);
  void ReadBlocks(TGIFReader& reader);

  TGIFImage& image_;
};

}  // namespace img
