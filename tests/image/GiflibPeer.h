#pragma once
// Decodes GIF bytes with the system's giflib (a black-box peer): the palette
// indices of every frame, rows top-down, interlacing undone.
#include <cstdint>
#include <string>
#include <vector>

namespace gif_test {

struct PeerFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Indices;  // Width * Height
};

struct PeerImage {
  bool Ok = false;
  std::string Error;
  int ScreenWidth = 0, ScreenHeight = 0;
  std::vector<PeerFrame> Frames;
};

PeerImage GiflibDecode(const std::vector<uint8_t>& bytes);

}  // namespace gif_test
