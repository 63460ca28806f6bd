// Conformance against a real decoder: files made by ImageMagick's convert and
// by our writer are decoded by our class and by giflib, and every frame must
// give the same palette index for every pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "GiflibPeer.h"
#include "framework/core/Exception.h"
#include "image/GIFImage.h"
#include "image/LogoData.h"

namespace fs = std::filesystem;
using gif_test::GiflibDecode;
using gif_test::PeerImage;

namespace {

// Reads the whole file as bytes. A missing file gives an empty vector, which callers assert
// against.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Palette indices in row-major order, one byte each, in the same layout as the peer's Indices, so
// the two vectors compare with ==.
std::vector<uint8_t> FrameIndices(const img::TGIFFrame& frame) {
  const fw::TBitmap& bmp = frame.Bitmap();
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(bmp.Width()) * static_cast<size_t>(bmp.Height()));
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) out.push_back(static_cast<uint8_t>(bmp.PixelIndex(x, y)));
  return out;
}

// Our decoding of every frame against giflib's.
void ExpectSameAsPeer(const std::vector<uint8_t>& bytes, const std::string& name) {
  PeerImage peer = GiflibDecode(bytes);
  // giflib must accept the file first; if it cannot, the file itself is at fault, not our reader.
  ASSERT_TRUE(peer.Ok) << name << ": giflib: " << peer.Error;
  img::TGIFImage ours;
  try {
    ours.LoadFromBytes(bytes.data(), bytes.size());
  } catch (const fw::Exception& e) {
    // Our loader's exception becomes a failure carrying its message instead of leaving the test
    // uncaught.
    FAIL() << name << ": " << e.Message();
  }
  // Counts must match before peer.Frames is indexed by our frame numbers.
  ASSERT_EQ(ours.FrameCount(), static_cast<int>(peer.Frames.size())) << name;
  // Corrupted means data went missing; a well-formed file must not set it.
  EXPECT_FALSE(ours.Corrupted()) << name;
  for (int i = 0; i < ours.FrameCount(); ++i) {
    const auto& pf = peer.Frames[static_cast<size_t>(i)];
    const img::TGIFFrame& frame = ours.Frames(i);
    ASSERT_EQ(frame.Width(), pf.Width) << name << " frame " << i;
    ASSERT_EQ(frame.Height(), pf.Height) << name << " frame " << i;
    EXPECT_EQ(frame.Left(), pf.Left) << name;
    EXPECT_EQ(frame.Top(), pf.Top) << name;
    // EXPECT_TRUE on == keeps a mismatch from printing two vectors of up to width × height bytes
    // each.
    EXPECT_TRUE(FrameIndices(frame) == pf.Indices) << name << " frame " << i << " differs";
  }
}

// Moves the global colour table of a file into its first image as a local
// table, so local tables on the first frame are covered too.
std::vector<uint8_t> GlobalToLocal(const std::vector<uint8_t>& in) {
  // Byte 10 is the screen descriptor's packed field, and 0x80 there says a global table follows.
  // Without one, the input is returned unchanged.
  if (in.size() < 13 || !(in[10] & 0x80)) return in;
  // The table holds 3 bytes times 2^(bits+1) entries; for bits 7 that is 3 << 8 = 768 bytes.
  size_t table_size = 3u << ((in[10] & 7) + 1);
  std::vector<uint8_t> table(in.begin() + 13, in.begin() + 13 + static_cast<long>(table_size));
  std::vector<uint8_t> out(in.begin(), in.begin() + 13);
  uint8_t bits = in[10] & 7;
  // Clears only the global table flag; the size bits stay and are copied into the image's own
  // field below.
  out[10] &= 0x7F;
  size_t pos = 13 + table_size;
  // Extensions before the first image are copied as they are: after '!' and its label come
  // length-prefixed sub-blocks up to a zero-length one.
  while (pos < in.size() && in[pos] == '!') {  // extensions: label, then sub-blocks
    size_t start = pos;
    // Steps over the '!' and the label byte.
    pos += 2;
    while (pos < in.size() && in[pos] != 0) pos += in[pos] + 1u;
    // Steps over the zero-length terminator.
    ++pos;
    out.insert(out.end(), in.begin() + static_cast<long>(start),
               in.begin() + static_cast<long>(pos));
  }
  // An image descriptor is 10 bytes starting with ',', and byte 9 is its packed field. If the
  // descriptor does not fit or already has a local table, the input is returned unchanged.
  if (pos + 10 > in.size() || in[pos] != ',' || (in[pos + 9] & 0x80)) return in;
  out.insert(out.end(), in.begin() + static_cast<long>(pos),
             in.begin() + static_cast<long>(pos + 9));
  // Sets the local table flag with the global size bits, so the table copied next has the length
  // the flag announces.
  out.push_back(static_cast<uint8_t>(in[pos + 9] | 0x80 | bits));
  out.insert(out.end(), table.begin(), table.end());
  // Everything from the minimum code size byte on is copied unchanged.
  out.insert(out.end(), in.begin() + static_cast<long>(pos + 10), in.end());
  return out;
}

// The whole suite shares one folder named by the process id, made before the first test and
// removed after the last.
class ConvertCorpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("uw-gif-corpus-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs convert with the given arguments, writing name.gif; the path.
  static fs::path Make(const std::string& name, const std::string& args) {
    fs::path out = dir_ / (name + ".gif");
    // The output path is single-quoted for the shell and stderr is dropped. A non-zero exit fails
    // the case but still returns the path, so ReadFile then yields whatever was written.
    std::string command = "convert " + args + " '" + out.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
  }

  static fs::path dir_;
};

fs::path ConvertCorpus::dir_;

}  // namespace

TEST_F(ConvertCorpus, EveryFrameMatchesGiflib) {
  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"table-1bit", "-seed 1 -size 64x48 plasma:fractal -colors 2"},
      {"table-2bit", "-seed 2 -size 64x48 plasma:fractal -colors 4"},
      {"table-3bit", "-seed 3 -size 33x21 plasma:fractal -colors 8"},
      {"table-4bit", "-seed 4 -size 64x48 plasma:fractal -colors 16"},
      {"table-8bit", "-seed 5 -size 300x200 plasma:fractal -colors 256"},
      {"interlaced", "-seed 6 -size 123x77 plasma:fractal -colors 200 -interlace GIF"},
      {"interlaced-tiny", "-seed 7 -size 3x5 plasma:fractal -colors 8 -interlace GIF"},
      {"interlaced-one-column", "-seed 8 -size 1x9 plasma:fractal -colors 4 -interlace GIF"},
      {"transparent",
       "-seed 9 -size 40x30 plasma:fractal -colors 64 -fill white -draw 'rectangle 5,5 20,20' "
       "-transparent white"},
      {"frames",
       "-seed 10 -delay 5 -size 31x17 plasma:fractal plasma:fractal plasma:red-blue -colors 32 "
       "-loop 0"},
      {"frames-offset", "-size 20x20 xc:white \\( -size 7x5 xc:red -repage +3+4 \\) -loop 2"},
      {"one-pixel", "-size 1x1 xc:blue"},
      {"one-row", "-seed 11 -size 300x1 plasma:fractal -colors 100"},
      {"odd-size", "-seed 12 -size 257x3 plasma:fractal -colors 50"},
      // Bitmap rows of this width carry padding.
      {"wide-odd-width", "-seed 13 -size 1489x31 plasma:fractal -colors 256"},
      {"wide-odd-width-interlaced",
       "-seed 14 -size 1489x29 plasma:fractal -colors 256 -interlace GIF"},
      {"flat-large", "-size 500x400 xc:white"},
      {"gradient", "-size 640x480 gradient:navy-yellow -colors 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = ReadFile(Make(c.name, c.args));
    // More than 6 bytes means at least the signature is there to read.
    ASSERT_GT(bytes.size(), 6u) << c.name;
    ExpectSameAsPeer(bytes, c.name);
    // Only one-frame files: later frames would be left without any table.
    if (GiflibDecode(bytes).Frames.size() == 1)
      ExpectSameAsPeer(GlobalToLocal(bytes), std::string(c.name) + " (local table)");
  }
}

TEST(GIFConformance, KeptFixturesMatchGiflib) {
  for (const char* name : {"il16.gif", "trans.gif", "anim.gif", "unknown-ext.gif"}) {
    // UW_GIF_FIXTURES is a build-time path to the kept files.
    auto bytes = ReadFile(fs::path(UW_GIF_FIXTURES) / name);
    ASSERT_FALSE(bytes.empty()) << name;
    ExpectSameAsPeer(bytes, name);
  }
}

TEST(GIFConformance, OurWriterIsReadByGiflib) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 rng(11);
  for (auto format :
       {fw::TPixelFormat::pf1bit, fw::TPixelFormat::pf4bit, fw::TPixelFormat::pf8bit}) {
    // A width of 1489 leaves padding at the end of each bitmap row.
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {640, 480}, {1489, 17}}) {
      int colors = 1 << fw::BitsPerPixel(format);
      fw::TBitmap bmp(w, h, format);
      std::vector<fw::TPaletteEntry> palette(static_cast<size_t>(colors));
      for (int i = 0; i < colors; ++i)
        palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
      bmp.SetPalette(palette);
      std::vector<uint8_t> expected;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // A smooth pattern with about one pixel in eight drawn at random, so the encoder meets
          // both repeats and fresh strings.
          int v = ((x * x + y) / 7) % colors;
          if (rng() % 8 == 0) v = static_cast<int>(rng() % static_cast<unsigned>(colors));
          bmp.SetPixelIndex(x, y, v);
          expected.push_back(static_cast<uint8_t>(v));
        }
      img::TGIFImage image;
      image.Assign(&bmp);
      auto bytes = image.SaveToBytes();
      PeerImage peer = GiflibDecode(bytes);
      ASSERT_TRUE(peer.Ok) << peer.Error;
      ASSERT_EQ(peer.Frames.size(), 1u);
      // giflib's reading of our file must give back exactly the indices we set.
      EXPECT_TRUE(peer.Frames[0].Indices == expected)
          << w << "x" << h << " at " << colors << " colours";
      // Then our own reader must agree with giflib frame by frame.
      ExpectSameAsPeer(bytes, "ours");
    }
  }
}

TEST(GIFConformance, LogoMatchesGiflib) {
  const std::vector<uint8_t>& stored = LogoGifData();
  // The stored logo starts with 14 bytes: a length byte, the 9-letter class name and a 4-byte
  // count. Only the GIF bytes after them are passed.
  ExpectSameAsPeer(std::vector<uint8_t>(stored.begin() + 14, stored.end()), "logo");
}
