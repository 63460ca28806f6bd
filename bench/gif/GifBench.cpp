// Decoding speed of our GIF class against giflib on the same bytes, the whole
// path the form needs: from the file's bytes in memory to every frame's
// pixels as 32-bit RGB. Ours: load, then each frame's bitmap (palette
// indices) looked up in its palette. giflib: DGifSlurp, then each frame's indices looked up in its
// colour table (the frame's own or the global one), by the same loop for
// both.
//
// Before timing, every frame of every file is decoded by both and compared
// pixel by pixel; a file on which they differ is reported and left out.
// Then interleaved rounds (ours, giflib | giflib, ours | ...), each half
// decoding the file the same number of times (CPU time of this thread, so
// that time spent waiting for a core on a shared machine falls on neither);
// the figure is the median of the per-round ratios giflib time / our time
// (above 1: ours is faster) with the spread over the rounds.
//
// Inputs: a few synthetic pictures made with convert (1-Mpx photos plain
// and interlaced, a 1-bit picture, a 30-frame animation) and every GIF
// file found under /usr/share at run time, timed together as one corpus.
// Also the peak heap bytes of one decode per frame (HeapPeak.h).
//
//   gif_bench [--rounds N] [file.gif ...]   (files given: those alone)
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
#include <unistd.h>
#include <vector>

#include "HeapPeak.h"
#include "bench/common/RoundStats.h"
#include "framework/core/Exception.h"
#include "image/GIFImage.h"

namespace fs = std::filesystem;

namespace {

using TPixels = std::vector<std::vector<uint32_t>>;  // 0x00RRGGBB, one vector per frame

struct TInput {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct TMemorySource {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

int ReadMemory(GifFileType* file, GifByteType* out, int count) {
  auto* src = static_cast<TMemorySource*>(file->UserData);
  size_t n = std::min<size_t>(static_cast<size_t>(count), src->bytes->size() - src->pos);
  std::memcpy(out, src->bytes->data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// giflib: every frame into its raster, then through its colour table.
TPixels DecodeWithGiflib(const std::vector<uint8_t>& bytes) {
  TPixels frames;
  TMemorySource src{&bytes, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&src, ReadMemory, &error);
  if (!file) return frames;
  if (DGifSlurp(file) == GIF_OK) {
    frames.resize(static_cast<size_t>(file->ImageCount));
    for (int i = 0; i < file->ImageCount; ++i) {
      const SavedImage& image = file->SavedImages[i];
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
      uint32_t table[256] = {};
      if (map)
        for (int c = 0; c < map->ColorCount && c < 256; ++c)
          table[c] = uint32_t(map->Colors[c].Red) << 16 | uint32_t(map->Colors[c].Green) << 8 |
                     map->Colors[c].Blue;
      size_t count = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
      std::vector<uint32_t>& out = frames[size_t(i)];
      out.resize(count);
      for (size_t p = 0; p < count; ++p) out[p] = table[image.RasterBits[p]];
    }
  }
  DGifCloseFile(file, &error);
  return frames;
}

// One row of a 1/4/8-bit bitmap through its colour table, as drawing does.
void RowToRGB(const uint8_t* row, int width, int bits, const uint32_t* table, uint32_t* out) {
  if (bits == 8) {
    for (int x = 0; x < width; ++x) out[x] = table[row[x]];
    return;
  }
  const int per_byte = 8 / bits, mask = (1 << bits) - 1;
  for (int x = 0; x < width; ++x) {
    int shift = 8 - bits * (x % per_byte + 1);
    out[x] = table[(row[x / per_byte] >> shift) & mask];
  }
}

// Ours: load, then every frame's bitmap through its palette.
TPixels DecodeWithOurs(const std::vector<uint8_t>& bytes) {
  TPixels frames;
  img::TGIFImage image;
  image.LoadFromBytes(bytes.data(), bytes.size());
  frames.resize(static_cast<size_t>(image.FrameCount()));
  for (int i = 0; i < image.FrameCount(); ++i) {
    const fw::TBitmap& bmp = image.Frames(i).Bitmap();
    std::vector<uint32_t>& out = frames[size_t(i)];
    const size_t width = size_t(bmp.Width());
    out.resize(width * size_t(bmp.Height()));
    if (bmp.PixelFormat() == fw::TPixelFormat::pf32bit) {
      for (int y = 0; y < bmp.Height(); ++y)
        std::memcpy(out.data() + size_t(y) * width, bmp.ScanLine(y), width * 4);
      continue;
    }
    uint32_t table[256] = {};
    const auto& palette = bmp.Palette();
    for (size_t c = 0; c < palette.size() && c < 256; ++c)
      table[c] = uint32_t(palette[c].Red) << 16 | uint32_t(palette[c].Green) << 8 | palette[c].Blue;
    int bits = fw::BitsPerPixel(bmp.PixelFormat());
    for (int y = 0; y < bmp.Height(); ++y)
      RowToRGB(bmp.ScanLine(y), bmp.Width(), bits, table, out.data() + size_t(y) * width);
  }
  return frames;
}

bool SamePixels(const TPixels& a, const TPixels& b) {
  if (a.size() != b.size()) return false;
  for (size_t f = 0; f < a.size(); ++f) {
    if (a[f].size() != b[f].size()) return false;
    for (size_t p = 0; p < a[f].size(); ++p)
      if ((a[f][p] & 0xFFFFFFu) != (b[f][p] & 0xFFFFFFu)) return false;
  }
  return true;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

template <typename Decode>
double TimeDecodes(const std::vector<const TInput*>& inputs, int repeats, Decode decode) {
  double start = CpuSeconds();
  for (int r = 0; r < repeats; ++r)
    for (const TInput* in : inputs) decode(in->bytes);
  return CpuSeconds() - start;
}

// Interleaved rounds over a set of files timed as one: per-round ratios
// giflib / ours. Each half of a round runs long enough (about 0.1 s of
// ours) to be timed well.
bench::TRatios Compare(const std::vector<const TInput*>& inputs, int rounds) {
  int repeats = 1;
  while (TimeDecodes(inputs, repeats, DecodeWithOurs) < 0.1 && repeats < 100000) repeats *= 2;
  bench::TRatios ratios;
  for (int round = 0; round < rounds; ++round) {
    double ours = 0, theirs = 0;
    if (bench::OursFirst(round)) {
      ours = TimeDecodes(inputs, repeats, DecodeWithOurs);
      theirs = TimeDecodes(inputs, repeats, DecodeWithGiflib);
    } else {
      theirs = TimeDecodes(inputs, repeats, DecodeWithGiflib);
      ours = TimeDecodes(inputs, repeats, DecodeWithOurs);
    }
    ratios.PerRound.push_back(theirs / ours);
  }
  return ratios;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<TInput> MakeSynthetic(const fs::path& dir) {
  std::string frames;
  for (int i = 0; i < 30; ++i) frames += " plasma:fractal";
  struct TSpec {
    const char* name;
    std::string args;
  } specs[] = {
      {"photo-1mp", "-seed 1 -size 1152x864 plasma:fractal -blur 0x1 -colors 256"},
      {"photo-1mp-interlaced", "-seed 6 -size 1152x864 plasma:fractal -colors 256 -interlace GIF"},
      {"black-white", "-seed 3 -size 1024x768 plasma:fractal -colorspace gray -monochrome"},
      {"animation-30", "-seed 4 -delay 8 -size 320x240" + frames + " -colors 128 -loop 0"},
  };
  std::vector<TInput> inputs;
  for (const TSpec& s : specs) {
    fs::path out = dir / (std::string(s.name) + ".gif");
    std::string command = "convert " + s.args + " '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "convert failed: %s\n", command.c_str());
      continue;
    }
    inputs.push_back({s.name, ReadFile(out)});
  }
  return inputs;
}

std::vector<TInput> FindReal(const fs::path& root) {
  std::vector<TInput> inputs;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".gif" && it->is_regular_file(ec)) inputs.push_back({it->path().string(), ReadFile(it->path())});
  }
  std::sort(inputs.begin(), inputs.end(), [](const TInput& a, const TInput& b) { return a.name < b.name; });
  return inputs;
}

// Decodes with both and compares; prints why a file is left out.
bool Agree(const TInput& in) {
  TPixels ours;
  try {
    ours = DecodeWithOurs(in.bytes);
  } catch (const fw::Exception& e) {
    std::printf("  %s: left out, our decoder refused it: %s\n", in.name.c_str(), e.Message().c_str());
    return false;
  }
  TPixels theirs = DecodeWithGiflib(in.bytes);
  if (theirs.empty()) {
    std::printf("  %s: left out, giflib refused it\n", in.name.c_str());
    return false;
  }
  if (!SamePixels(ours, theirs)) {
    std::printf("  %s: left out, the pixels DIFFER\n", in.name.c_str());
    return false;
  }
  return true;
}

void MemoryLine(const TInput& in) {
  if (!HeapPeak::Available()) return;
  size_t frames = std::max<size_t>(DecodeWithOurs(in.bytes).size(), 1);
  double ours = 0, theirs = 0;
  {
    HeapPeak peak;
    DecodeWithOurs(in.bytes);
    ours = double(peak.Bytes()) / 1024 / double(frames);
  }
  {
    HeapPeak peak;
    DecodeWithGiflib(in.bytes);
    theirs = double(peak.Bytes()) / 1024 / double(frames);
  }
  std::printf("  peak heap per frame: ours %.1f KB, giflib %.1f KB (%.2f)\n", ours, theirs, ours / theirs);
}

void Report(const std::string& name, const std::vector<const TInput*>& inputs, int rounds,
            const std::string& goal) {
  size_t bytes = 0;
  for (const TInput* in : inputs) bytes += in->bytes.size();
  bench::TRatios r = Compare(inputs, rounds);
  std::printf("%-24s %3zu file(s) %9zu bytes: giflib/ours %.2f (%.2f-%.2f, +-%.1f%%, %zu rounds)\n",
              name.c_str(), inputs.size(), bytes, r.Median(), r.Min(), r.Max(), r.SpreadPercent(),
              r.PerRound.size());
  if (inputs.size() == 1) MemoryLine(*inputs.front());
  bench::PrintResult("GIF decode to RGB: " + name, "ours", "giflib", r, goal, "identical");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int rounds = 21;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      files.push_back(argv[i]);
  }
  std::printf("GIF: decode to 32-bit pixels, ours against giflib; figures are giflib time / our time "
              "(above 1: ours is faster), median of %d interleaved rounds (min-max, +- half the "
              "interquartile range)\n", rounds);
  if (!files.empty()) {
    for (const std::string& f : files) {
      TInput in{fs::path(f).filename().string(), ReadFile(f)};
      if (Agree(in)) Report(in.name, {&in}, rounds, ">=1");
    }
    return 0;
  }
  fs::path dir = fs::temp_directory_path() / ("uw-gif-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<TInput> synthetic = MakeSynthetic(dir);
  fs::remove_all(dir);
  // The goals are floors: what ours reached on this path when the
  // benchmark was set up (2026-12), less the noise of a busy machine.
  for (const TInput& in : synthetic) {
    if (!Agree(in)) continue;
    std::string goal = in.name == "photo-1mp" ? ">=2.2" : ">=1.6";
    Report(in.name, {&in}, rounds, goal);
  }
  std::vector<TInput> real = FindReal("/usr/share");
  std::vector<const TInput*> agreed;
  for (const TInput& in : real)
    if (Agree(in)) agreed.push_back(&in);
  std::printf("real files: %zu GIF files under /usr/share, %zu decoded alike by both\n", real.size(),
              agreed.size());
  if (!agreed.empty())
    Report("files under /usr/share (" + std::to_string(agreed.size()) + ")", agreed, rounds, ">=5");
  return 0;
}
