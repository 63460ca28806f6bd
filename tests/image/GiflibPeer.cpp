/*
 * Decodes GIF bytes from memory with giflib and copies the result into plain structs.
 * ReadFromMemory serves bytes from a Source cursor to DGifOpen and DGifSlurp. GiflibDecode opens,
 * reads the whole file, copies the screen size and then the frames, and closes the handle.
 */
#include "GiflibPeer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace gif_test {

namespace {

struct Source {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

int ReadFromMemory(GifFileType* file, GifByteType* out, int count) {
  auto* src = static_cast<Source*>(file->UserData);
  // Near the end it returns fewer bytes than asked for, and 0 once the data is used up, so giflib
  // sees truncated input as a short read.
  size_t n = std::min<size_t>(static_cast<size_t>(count), src->bytes->size() - src->pos);
  std::memcpy(out, src->bytes->data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

}  // namespace

PeerImage GiflibDecode(const std::vector<uint8_t>& bytes) {
  PeerImage image;
  Source src{&bytes, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&src, ReadFromMemory, &error);
  if (!file) {
    // GifErrorString may give null for a code it does not know, so a fixed text stands in.
    image.Error = GifErrorString(error) ? GifErrorString(error) : "open failed";
    return image;
  }
  if (DGifSlurp(file) != GIF_OK) {
    image.Error = GifErrorString(file->Error) ? GifErrorString(file->Error) : "slurp failed";
  } else {
    image.Ok = true;
  }
  // The screen size is copied even when reading failed.
  image.ScreenWidth = file->SWidth;
  image.ScreenHeight = file->SHeight;
  // Frames are copied only after a successful read.
  for (int i = 0; i < file->ImageCount && image.Ok; ++i) {
    const SavedImage& saved = file->SavedImages[i];
    PeerFrame frame;
    frame.Left = saved.ImageDesc.Left;
    frame.Top = saved.ImageDesc.Top;
    frame.Width = saved.ImageDesc.Width;
    frame.Height = saved.ImageDesc.Height;
    size_t n = static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height);
    // A frame with no raster keeps empty Indices.
    if (saved.RasterBits) frame.Indices.assign(saved.RasterBits, saved.RasterBits + n);
    image.Frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, &error);
  return image;
}

}  // namespace gif_test
