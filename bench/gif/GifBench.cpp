// Decoding speed and memory of our GIF class against giflib, measured side by
// side in one run on the same bytes. Reports MB of decoded pixels per second
// (width x height x frames) and the speed ratio ours / giflib per file; then
// the peak heap bytes of one decode of the whole file (see HeapPeak.h for
// how they are counted) divided by its frame count, and the memory ratio
// ours / giflib. Both decoders keep every frame until the end of the decode:
// ours its encoded data and bitmaps, giflib its rasters; both read from the
// same bytes already in memory, which are not counted. Stack is not counted
// either: our decoder's code table (24 KB) lives there, while giflib keeps
// its tables (about as large) on the heap.
//
//   gif_bench [file.gif ...]   (without files: a corpus made with convert)
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "HeapPeak.h"
#include "framework/core/Exception.h"
#include "image/GIFImage.h"

namespace fs = std::filesystem;

namespace {

struct Input {
  std::string name;
  std::vector<uint8_t> bytes;
  double pixels = 0;  // width x height summed over the frames
  int frames = 0;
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

int FrameCount(const std::vector<uint8_t>& bytes) {
  img::TGIFImage image;
  image.LoadFromBytes(bytes.data(), bytes.size());
  return image.FrameCount();
}

// Peak heap bytes of one decode.
template <typename Decode>
size_t PeakBytes(const std::vector<uint8_t>& bytes, Decode decode) {
  HeapPeak peak;
  decode(bytes);
  return peak.Bytes();
}

// CPU seconds of this thread: on a shared machine, time spent waiting for a
// core would otherwise fall on whichever decoder happened to be running.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds per decode of one round, long enough to time well.
template <typename Decode>
double RoundSeconds(const std::vector<uint8_t>& bytes, Decode decode) {
  int runs = 0;
  double start = CpuSeconds();
  double elapsed = 0;
  do {
    decode(bytes);
    ++runs;
    elapsed = CpuSeconds() - start;
  } while (elapsed < 0.2);
  return elapsed / runs;
}

// Best times of several rounds, ours and giflib's taking turns so that a
// change in the machine's load falls on both.
std::pair<double, double> BestSeconds(const std::vector<uint8_t>& bytes) {
  double ours = 1e30, theirs = 1e30;
  for (int round = 0; round < 5; ++round) {
    ours = std::min(ours, RoundSeconds(bytes, DecodeWithOurs));
    theirs = std::min(theirs, RoundSeconds(bytes, DecodeWithGiflib));
  }
  return {ours, theirs};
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
      // A width that is not a multiple of 4: bitmap rows carry padding.
      {"odd-width", "-seed 5 -size 1489x1339 plasma:fractal -blur 0x1 -colors 256"},
      {"interlaced", "-seed 6 -size 803x601 plasma:fractal -colors 256 -interlace GIF"},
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
  std::printf("%-14s %10s %9s %10s %11s %6s %7s %12s %13s %6s\n", "file", "bytes", "Mpixels",
              "ours MB/s", "giflib MB/s", "speed", "frames", "ours KB/frm", "giflib KB/frm",
              "memory");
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
    in.frames = std::max(FrameCount(in.bytes), 1);
    auto [ours, theirs] = BestSeconds(in.bytes);
    double mb = in.pixels / 1e6;
    std::printf("%-14s %10zu %9.3f %10.1f %11.1f %6.2f", in.name.c_str(), in.bytes.size(), mb,
                mb / ours, mb / theirs, theirs / ours);
    if (HeapPeak::Available()) {
      double our_kb = double(PeakBytes(in.bytes, DecodeWithOurs)) / 1024 / in.frames;
      double their_kb = double(PeakBytes(in.bytes, DecodeWithGiflib)) / 1024 / in.frames;
      std::printf(" %7d %12.1f %13.1f %6.2f\n", in.frames, our_kb, their_kb, our_kb / their_kb);
    } else {
      std::printf(" %7d %12s %13s %6s\n", in.frames, "n/a", "n/a", "n/a");
    }
  }
  if (argc <= 1) fs::remove_all(dir);
  return status;
}
