// .bmp files exchanged with ImageMagick, a real reader and writer of the
// format: what we write it reads, and what it writes we read, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "TestPixels.h"
#include "framework/core/Stream.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Runs `convert -version` with all output discarded; only a zero exit status counts as the peer
// being present, so SetUp skips the fixture rather than failing when ImageMagick is absent.
bool HavePeer() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// Both stdout and stderr are sent to /dev/null, and the raw std::system status is returned, so
// callers treat any nonzero value as failure.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Reads a binary PPM (P6, maxval 255) as 0x00RRGGBB pixels.
std::vector<uint32_t> ReadPpm(const fs::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Consumes the single whitespace byte that ends the P6 header; without it every raster byte
  // would be read one position late.
  in.get();
  std::vector<uint32_t> pixels;
  // An unexpected header gives an empty vector, which ExpectSame then rejects through its size
  // assertion instead of indexing past the end.
  if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return pixels;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  // The buffer starts zeroed, so a short read yields black pixels rather than fewer pixels; each
  // RGB triple becomes one 0x00RRGGBB value.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    pixels.push_back(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
  return pixels;
}

void WritePpm(const TBitmap& bitmap, const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  // maxval 255 means one byte per channel, the same form that ReadPpm accepts.
  out << "P6\n" << bitmap.Width() << " " << bitmap.Height() << "\n255\n";
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      uint32_t p = bitmap.PixelRGB(x, y);
      out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
    }
}

// The size checks are ASSERTs, so a mismatch returns before pixels is indexed; the per-pixel loop
// then reports one count per case instead of one failure per pixel.
void ExpectSame(const TBitmap& bitmap, const std::vector<uint32_t>& pixels, int width, int height,
                const std::string& what) {
  ASSERT_EQ(bitmap.Width(), width) << what;
  ASSERT_EQ(bitmap.Height(), height) << what;
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height)) << what;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) wrong += bitmap.PixelRGB(x, y) != pixels[static_cast<size_t>(y * width + x)];
  EXPECT_EQ(wrong, 0) << what;
}

TBitmap Colourful(int width, int height, TPixelFormat format) {
  TBitmap bitmap(width, height, format);
  // Paletted formats get 2, 16 or 256 entries; the channels wrap in uint8_t, e.g. i = 5 gives (9,
  // 90, 250). Each pixel takes index (x*5 + y*3) mod size, e.g. (1, 0) in 1-bit gives 5 % 2 = 1.
  if (format != TPixelFormat::pf32bit) {
    std::vector<TPaletteEntry> palette;
    for (int i = 0; i < (1 << BitsPerPixel(format)); ++i)
      palette.push_back({static_cast<uint8_t>(i * 53), static_cast<uint8_t>(i * 17 + 5), static_cast<uint8_t>(255 - i)});
    bitmap.SetPalette(palette);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bitmap.SetPixelIndex(x, y, (x * 5 + y * 3) % static_cast<int>(palette.size()));
    return bitmap;
  }
  // 32-bit channels wrap too, e.g. (14, 3) gives RGB(10, 87, 42).
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.Canvas().SetPixel(x, y, RGB(static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 29), static_cast<uint8_t>(x * y)));
  return bitmap;
}

class BmpPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePeer()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The process id in the name keeps concurrent test processes from sharing files.
    dir_ = fs::temp_directory_path() / ("uw-bmp-peer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // When SetUp skipped, dir_ is still empty and nothing is removed; the error_code overload
    // keeps a failed removal from throwing.
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(BmpPeer, PeerReadsWhatWeWrite) {
  for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf32bit}) {
    TBitmap ours = Colourful(23, 9, format);
    std::string name = "ours" + std::to_string(BitsPerPixel(format));
    ours.SaveToFile((dir_ / (name + ".bmp")).string());
    // -depth 8 makes convert write maxval 255, which ReadPpm requires.
    ASSERT_EQ(Shell("convert " + (dir_ / (name + ".bmp")).string() + " -depth 8 " + (dir_ / (name + ".ppm")).string()), 0);
    int width = 0, height = 0;
    std::vector<uint32_t> theirs = ReadPpm(dir_ / (name + ".ppm"), width, height);
    ExpectSame(ours, theirs, width, height, name);
  }
}

TEST_F(BmpPeer, WeReadWhatThePeerWrites) {
  TBitmap source = Colourful(21, 11, TPixelFormat::pf32bit);
  WritePpm(source, dir_ / "source.ppm");
  // BMP3: selects ImageMagick's BMP version 3 coder; the name is only a label, and the options
  // choose plain, paletted or bilevel output.
  const std::pair<const char*, const char*> variants[] = {
      {"24", ""}, {"8", "-type Palette"}, {"1", "-type Bilevel"}, {"4", "-colors 16 -type Palette"}};
  for (auto [name, options] : variants) {
    fs::path bmp = dir_ / (std::string("peer") + name + ".bmp");
    fs::path ppm = dir_ / (std::string("peer") + name + ".ppm");
    ASSERT_EQ(Shell("convert " + (dir_ / "source.ppm").string() + " " + options + " BMP3:" + bmp.string()), 0) << name;
    // The reference is ImageMagick's own decoding of its BMP rather than the source, because
    // palette reduction changes colours.
    ASSERT_EQ(Shell("convert " + bmp.string() + " -depth 8 " + ppm.string()), 0) << name;
    TBitmap ours;
    // The load result is not checked; a failed load shows up as a size mismatch in ExpectSame.
    ours.LoadFromFile(bmp.string());
    int width = 0, height = 0;
    std::vector<uint32_t> theirs = ReadPpm(ppm, width, height);
    ExpectSame(ours, theirs, width, height, std::string("peer ") + name);
  }
}

}  // namespace
}  // namespace fw
