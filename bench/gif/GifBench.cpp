// Decoding speed of our GIF class against giflib, measured side by side in
// one run on the same bytes. Reports MB of decoded pixels per second
// (width x height x frames) and the ratio ours / giflib per file.
//
//   gif_bench [file.gif ...]   (without files: a corpus made with convert)
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/Exception.h"
#include "image/GIFImage.h"

namespace fs = std::filesystem;

namespace {

struct Input {
  std::string name;
  std::vector<uint8_t> bytes;
  double pixels = 0;  // width x height summed over the frames
};

struct MemorySource {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

int ReadMemory(GifFileType* file, GifByteType* out, int count) {
  auto* src = static_cast<MemorySource*>(file->UserData);
  size_t n = std::min<size_t>(static_cast<size_t>(count), src->bytes->size() - src->pos);
  std::memcpy(out, src->bytes->data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// giflib: every frame into its raster (DGifSlurp).
double DecodeWithGiflib(const std::vector<uint8_t>& bytes) {
  MemorySource src{&bytes, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&src, ReadMemory, &error);
  if (!file) return 0;
  double pixels = 0;
  if (DGifSlurp(file) == GIF_OK)
    for (int i = 0; i < file->ImageCount; ++i)
      pixels +=
          double(file->SavedImages[i].ImageDesc.Width) * file->SavedImages[i].ImageDesc.Height;
  DGifCloseFile(file, &error);
  return pixels;
}

// Ours: load and decode every frame into its bitmap.
double DecodeWithOurs(const std::vector<uint8_t>& bytes) {
  img::TGIFImage image;
  image.LoadFromBytes(bytes.data(), bytes.size());
  double pixels = 0;
  for (int i = 0; i < image.FrameCount(); ++i) {
    const fw::TBitmap& bmp = image.Frames(i).Bitmap();
    pixels += double(bmp.Width()) * bmp.Height();
  }
  return pixels;
}

// Best time of several rounds, each long enough to time well.
template <typename Decode>
double SecondsPerDecode(const std::vector<uint8_t>& bytes, Decode decode) {
  using Clock = std::chrono::steady_clock;
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    int runs = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do {
      decode(bytes);
      ++runs;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.2);
    best = std::min(best, elapsed / runs);
  }
  return best;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Input> MakeCorpus(const fs::path& dir) {
  struct Spec {
    const char* name;
    const char* args;
  } specs[] = {
      {"photo-1mp", "-seed 1 -size 1152x864 plasma:fractal -blur 0x1 -colors 256"},
      {"small", "-seed 2 -size 96x64 plasma:fractal -colors 64"},
      {"black-white", "-seed 3 -size 1024x768 plasma:fractal -colorspace gray -monochrome"},
      {"animation",
       "-seed 4 -delay 8 -size 320x240 plasma:fractal plasma:fractal plasma:fractal plasma:fractal "
       "plasma:fractal plasma:fractal plasma:fractal plasma:fractal -colors 128 -loop 0"},
      {"flat-drawing",
       "-size 800x600 xc:white -fill navy -draw 'circle 400,300 400,50' -fill orange "
       "-draw 'rectangle 50,50 300,200' -colors 16"},
  };
  std::vector<Input> inputs;
  for (const Spec& s : specs) {
    fs::path out = dir / (std::string(s.name) + ".gif");
    std::string command = std::string("convert ") + s.args + " '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "convert failed: %s\n", command.c_str());
      continue;
    }
    inputs.push_back({s.name, ReadFile(out), 0});
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = fs::temp_directory_path() / "uw-gif-bench";
  fs::create_directories(dir);
  std::vector<Input> inputs;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i)
      inputs.push_back({fs::path(argv[i]).filename().string(), ReadFile(argv[i]), 0});
  } else {
    inputs = MakeCorpus(dir);
  }
  std::printf("%-14s %10s %9s %12s %12s %8s\n", "file", "bytes", "Mpixels", "ours MB/s",
              "giflib MB/s", "ratio");
  int status = 0;
  for (Input& in : inputs) {
    try {
      in.pixels = DecodeWithOurs(in.bytes);
    } catch (const fw::Exception& e) {
      std::printf("%-14s our decoder failed: %s\n", in.name.c_str(), e.Message().c_str());
      status = 1;
      continue;
    }
    if (DecodeWithGiflib(in.bytes) != in.pixels)
      std::printf("%-14s giflib disagrees on the size\n", in.name.c_str());
    double ours = SecondsPerDecode(in.bytes, DecodeWithOurs);
    double theirs = SecondsPerDecode(in.bytes, DecodeWithGiflib);
    double mb = in.pixels / 1e6;
    std::printf("%-14s %10zu %9.3f %12.1f %12.1f %8.2f\n", in.name.c_str(), in.bytes.size(), mb,
                mb / ours, mb / theirs, theirs / ours);
  }
  if (argc <= 1) fs::remove_all(dir);
  return status;
}
