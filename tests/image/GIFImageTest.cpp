// The GIF picture class: loading rules, edge cases, damaged input, writing,
// the stored form and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "GifBytes.h"
#include "GiflibPeer.h"
#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/Graphic.h"
#include "image/GIFImage.h"
#include "image/LogoData.h"
#include "image/TolerateCorruptGif.h"

using gif_test::CodePacker;
using gif_test::GifBytes;
using gif_test::SimpleLzw;
using img::TGIFImage;

namespace {

// Palette indices in row-major order. Calling Bitmap() decodes a frame that has not been decoded
// yet.
std::vector<uint8_t> Indices(const img::TGIFFrame& frame) {
  const fw::TBitmap& bmp = frame.Bitmap();
  std::vector<uint8_t> out;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) out.push_back(static_cast<uint8_t>(bmp.PixelIndex(x, y)));
  return out;
}

// Deterministic values below modulo; the i / 5 term breaks the period of i * 7. For modulo 4 the
// first six are 0, 3, 2, 1, 0, 0.
std::vector<uint8_t> Ramp(int count, int modulo) {
  std::vector<uint8_t> p(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + i / 5) % modulo);
  return p;
}

// A 4x3 picture with an 8-entry table and known pixels.
std::vector<uint8_t> SmallGif(bool interlaced = false) {
  // Row-major pixels of the three rows; an 8-entry table holds all of 0 to 7.
  std::vector<uint8_t> rows = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4};
  std::vector<uint8_t> stored = rows;
  // Interlace passes start at rows 0, 4, 2 and 1. With 3 rows the second pass is empty, so rows go
  // in the order 0, 2, 1.
  if (interlaced) stored = {0, 1, 2, 3, 7, 6, 5, 4, 4, 5, 6, 7};  // rows 0, 2, 1
  return GifBytes()
      .Screen(4, 3, 3)
      .Image(0, 0, 4, 3, SimpleLzw(stored, 3), 0, interlaced)
      .Trailer()
      .Bytes();
}

// Kept on the heap so callers hold the image. Failures from LoadFromBytes pass straight through.
std::unique_ptr<TGIFImage> Load(const std::vector<uint8_t>& bytes) {
  auto image = std::make_unique<TGIFImage>();
  image->LoadFromBytes(bytes.data(), bytes.size());
  return image;
}

// Empty means loaded without error. Any other fw exception is prefixed "other: ", so a wrong
// exception type shows up as a mismatch.
std::string LoadError(const std::vector<uint8_t>& bytes) {
  try {
    Load(bytes);
  } catch (const fw::EInvalidGraphicOperation& e) {
    return e.Message();
  } catch (const fw::Exception& e) {
    return "other: " + e.Message();
  }
  return "";
}

// "ok", "corrupted" or the error message of loading and decoding every frame.
std::string Outcome(const std::vector<uint8_t>& bytes) {
  try {
    // Loading alone may leave later frames undecoded.
    auto image = Load(bytes);
    // Touching each Bitmap decodes every frame, so damage in a later frame is found here.
    for (int i = 0; i < image->FrameCount(); ++i) (void)image->Frames(i).Bitmap();
    // Read only after every frame has been decoded, so damage found during that decoding counts.
    return image->Corrupted() ? "corrupted" : "ok";
  } catch (const fw::EInvalidGraphicOperation& e) {
    return e.Message();
  } catch (const fw::Exception& e) {
    return "other: " + e.Message();
  }
}

// A stream that hands out at most one byte per read.
class TrickleStream : public fw::TStream {
 public:
  explicit TrickleStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  // Hands out at most one byte per call, so a reader that expects a full buffer from one Read
  // fails here.
  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || pos_ >= data_.size()) return 0;
    *static_cast<uint8_t*>(buffer) = data_[pos_++];
    return 1;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  // The target is clamped to [0, size], so a seek past the end lands at the end instead of
  // failing.
  int64_t Seek(int64_t offset, fw::TSeekOrigin origin) override {
    int64_t base = origin == fw::TSeekOrigin::soBeginning ? 0
                   : origin == fw::TSeekOrigin::soCurrent ? static_cast<int64_t>(pos_)
                                                          : static_cast<int64_t>(data_.size());
    pos_ = static_cast<size_t>(
        std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(data_.size())));
    return static_cast<int64_t>(pos_);
  }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// Sets the global tolerance switch for a scope and puts the old value back on destruction, so a
// test's setting does not carry into later tests.
class ToleranceGuard {
 public:
  explicit ToleranceGuard(bool value) : saved_(img::TolerateCorruptGif) {
    img::TolerateCorruptGif = value;
  }
  ~ToleranceGuard() { img::TolerateCorruptGif = saved_; }

 private:
  bool saved_;
};

}  // namespace

TEST(GIFImage, DecodesPixelsPaletteAndSize) {
  for (bool interlaced : {false, true}) {
    auto image = Load(SmallGif(interlaced));
    ASSERT_EQ(image->FrameCount(), 1);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 3);
    const fw::TBitmap& bmp = image->Frames(0).Bitmap();
    EXPECT_EQ(bmp.PixelFormat(), fw::TPixelFormat::pf4bit);  // 3 bits per pixel go to 4
    EXPECT_EQ(Indices(image->Frames(0)),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4}));
    // Entries past the table's 8 are the fill colour.
    ASSERT_EQ(bmp.Palette().size(), 16u);
    EXPECT_EQ(bmp.Palette()[7], (fw::TPaletteEntry{255, 255, 255}));
    EXPECT_EQ(bmp.Palette()[8], (fw::TPaletteEntry{128, 128, 128}));
    EXPECT_FALSE(image->Corrupted());
    EXPECT_EQ(image->Version(), 2);
  }
}

TEST(GIFImage, LoadRulesTable) {
  // One pixel of value 1, coded with minimum code size 2.
  auto one_pixel = SimpleLzw({1}, 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: loads
  };
  // An empty error means the file loads. The signature is matched without regard to case, 87a and
  // 89a both load, and an unknown extension label is stepped over.
  std::vector<Case> cases = {
      {"lower-case signature",
       GifBytes("gif89a").Screen(1, 1, 1).Image(0, 0, 1, 1, one_pixel).Trailer().Bytes(), ""},
      {"87a", GifBytes("GIF87a").Screen(1, 1, 1).Image(0, 0, 1, 1, one_pixel).Trailer().Bytes(),
       ""},
      {"version 88a", GifBytes("GIF88a").Screen(1, 1, 1).Trailer().Bytes(), "Unknown GIF version"},
      {"not a GIF", GifBytes("PNG89a").Screen(1, 1, 1).Trailer().Bytes(), "Unknown GIF version"},
      {"unknown label 02", GifBytes().Screen(1, 1, 1).Raw({'!', 0x02, 0}).Trailer().Bytes(), ""},
      {"no colour table", GifBytes().Screen(1, 1, 0).Image(0, 0, 1, 1, one_pixel).Trailer().Bytes(),
       "Wrong number of colors; must be a power of 2"},
      {"stray byte", GifBytes().Screen(1, 1, 1).Raw({'x', 'y'}).Bytes(), "Stream read error"},
      {"short screen descriptor", GifBytes().Raw({1, 0, 1}).Bytes(), "Stream read error"},
      {"cut in the global table", GifBytes().Screen(1, 1, 8).Bytes(), ""},
  };
  // Cut the last case inside its table.
  cases.back().bytes.resize(13 + 100);
  // 13 header and screen bytes plus 100 of the 768-byte table of an 8-bit screen, so the read
  // stops inside the table.
  cases.back().error = "Stream read error";
  // Each case's message is compared as it stands.
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.bytes), c.error) << c.name;
}

TEST(GIFImage, ZeroBytesGiveAnEmptyPicture) {
  TGIFImage image;
  fw::TMemoryStream empty;
  // An empty stream is not an error: the image stays empty, with no frames, a current index of -1
  // and no palette.
  image.LoadFromStream(empty);
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.FrameCount(), 0);
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.CurrentIndex(), -1);
  EXPECT_TRUE(image.Palette().empty());
}

TEST(GIFImage, LoopCounts) {
  auto px = SimpleLzw({0}, 2);
  // A one-pixel file with one application extension before its image.
  auto with = [&px](const std::string& id, std::initializer_list<std::vector<uint8_t>> blocks) {
    // Screen, one application extension with the given identifier and sub-blocks, then the image.
    return GifBytes().Screen(1, 1, 1).Application(id, blocks).Image(0, 0, 1, 1, px).Trailer().Bytes();
  };
  // Without an application block the image does not loop and repeats once. Loop(n) gives n, with
  // values past 30000 capped at 30000. A NETSCAPE sub-block must start with 1 and carry two count
  // bytes, or looping stays off. ANIMEXTS1.0 is accepted the same way, and other identifiers are
  // ignored.
  struct Case {
    std::vector<uint8_t> bytes;
    bool looping;
    int count;
  } cases[] = {
      {GifBytes().Screen(1, 1, 1).Image(0, 0, 1, 1, px).Trailer().Bytes(), false, 1},
      {GifBytes().Screen(1, 1, 1).Loop(0).Image(0, 0, 1, 1, px).Trailer().Bytes(), true, 0},
      {GifBytes().Screen(1, 1, 1).Loop(5).Image(0, 0, 1, 1, px).Trailer().Bytes(), true, 5},
      {GifBytes().Screen(1, 1, 1).Loop(30001).Image(0, 0, 1, 1, px).Trailer().Bytes(), true, 30000},
      {GifBytes().Screen(1, 1, 1).Loop(65535).Image(0, 0, 1, 1, px).Trailer().Bytes(), true, 30000},
      {with("ANIMEXTS1.0", {{1, 7, 0}}), true, 7},
      {with("NETSCAPE2.0", {{2, 7, 0}}), false, 1},
      {with("NETSCAPE2.0", {{1, 7}}), false, 1},
      {with("XMP DataXMP", {{1, 7, 0}}), false, 1},
      // The identifier is compared over the block size only.
      {with("NETSCAPE", {{1, 7, 0}}), true, 7},
      {with("NETSCAPE2.0+", {{1, 7, 0}}), true, 7},
  };
  int i = 0;
  // i names the failing case in the output.
  for (const auto& c : cases) {
    auto image = Load(c.bytes);
    EXPECT_EQ(image->Looping(), c.looping) << i;
    EXPECT_EQ(image->RepeatCount(), c.count) << i;
    ++i;
  }
}

// Application and plain-text blocks are skipped by their own block size:
// some writers use 9 (an 8-byte identifier and a 1-byte code) or other sizes.
TEST(GIFImage, ExtensionHeadersAreSkippedByTheirBlockSize) {
  // Values below 4 fit the 2-bit screen table.
  std::vector<uint8_t> pixels = Ramp(5 * 3, 4);
  // Appends the same 5x3 image and trailer after whatever extension the case added.
  auto image_after = [&pixels](GifBytes gif) {
    return gif.Image(0, 0, 5, 3, SimpleLzw(pixels, 2)).Trailer().Bytes();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"application, size 9",
       image_after(GifBytes().Screen(5, 3, 2).Application("TILESET1\x01", {{1, 2, 3}, {4}}))},
      {"application, size 0", image_after(GifBytes().Screen(5, 3, 2).Application("", {{9, 9}}))},
      {"application, size 40",
       image_after(GifBytes().Screen(5, 3, 2).Application(std::string(40, 'x'), {{1, 0, 0}}))},
      {"plain text, size 4",
       image_after(GifBytes().Screen(5, 3, 2).Raw({'!', 0x01, 4, 1, 2, 3, 4, 2, 'h', 'i', 0}))},
  };
  // Both readers must give the same pixels, which shows each extension header was stepped over by
  // exactly its own size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Load(c.bytes);
    ASSERT_EQ(image->FrameCount(), 1);
    EXPECT_FALSE(image->Corrupted());
    EXPECT_EQ(Indices(image->Frames(0)), pixels);
    auto peer = gif_test::GiflibDecode(c.bytes);
    ASSERT_TRUE(peer.Ok) << peer.Error;
    EXPECT_EQ(peer.Frames.at(0).Indices, pixels);
  }
}

// Blocks with labels the reader does not know (0x2A before the first frame
// and after the last, 0xCE between a graphic control block and its frame),
// their data full of separator bytes, are stepped over by their sub-blocks.
TEST(GIFImage, UnknownExtensionsAreSkippedBySubBlocks) {
  std::ifstream in(std::filesystem::path(UW_GIF_FIXTURES) / "unknown-ext.gif", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The size check catches a changed fixture before the exact expectations below rely on its
  // bytes.
  ASSERT_EQ(bytes.size(), 359u);
  // Nothing here is damaged, so both settings of the switch must give the same result.
  for (bool tolerate : {true, false}) {
    ToleranceGuard guard(tolerate);
    auto image = Load(bytes);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_FALSE(image->Corrupted());
    EXPECT_EQ(Indices(image->Frames(0)),
              (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2}));
    EXPECT_EQ(image->Frames(0).Bitmap().PixelRGB(1, 0), 0xFF0000u);
    const img::TGIFFrame& second = image->Frames(1);
    EXPECT_EQ(second.Left(), 1);
    EXPECT_EQ(second.Top(), 1);
    EXPECT_EQ(Indices(second), (std::vector<uint8_t>{3, 0, 0, 3}));
    EXPECT_EQ(second.AnimateInterval(), 250);  // the graphic control before the unknown block
    // Of the blocks before the second frame, only one stays attached to it.
    ASSERT_EQ(second.Extensions().size(), 1u);
    // The unknown block after the last frame is not taken as a comment.
    EXPECT_TRUE(image->Header().Comment.empty());
  }
  // Written back, the unknown blocks are gone and the frames stay.
  auto back = Load(Load(bytes)->SaveToBytes());
  ASSERT_EQ(back->FrameCount(), 2);
  EXPECT_EQ(Indices(back->Frames(1)), (std::vector<uint8_t>{3, 0, 0, 3}));
}

TEST(GIFImage, TwoImagesKeepTwoFramesAndDrawTheFirst) {
  auto bytes = GifBytes()
                   .Screen(2, 1, 1)
                   .GraphicControl(false, 0, 7, 2)
                   .Image(0, 0, 2, 1, SimpleLzw({1, 1}, 2))
                   .GraphicControl(false, 0, 3)
                   .Image(0, 0, 2, 1, SimpleLzw({0, 0}, 2))
                   .Trailer()
                   .Bytes();
  auto image = Load(bytes);
  ASSERT_EQ(image->FrameCount(), 2);
  EXPECT_EQ(image->CurrentIndex(), 0);
  EXPECT_TRUE(image->Frames(0).HasBitmap());
  EXPECT_FALSE(image->Frames(1).HasBitmap());  // decoded on first need only
  // A delay of 7 hundredths of a second comes back as 70 milliseconds.
  EXPECT_EQ(image->Frames(0).AnimateInterval(), 70);
  EXPECT_EQ(image->Frames(0).Disposal(), 2);
  EXPECT_EQ(Indices(image->Frames(1)), (std::vector<uint8_t>{0, 0}));
  fw::TBitmap target(2, 1);
  target.Canvas().Brush().Color = fw::clRed;
  // Red first, so any pixel the draw leaves alone stays red.
  target.Canvas().FillRect(fw::Rect(0, 0, 2, 1));
  image->Draw(target.Canvas(), fw::Rect(0, 0, 2, 1));
  // Only the first frame is drawn: both pixels are its index 1, which draws white.
  EXPECT_EQ(target.PixelRGB(0, 0), 0xFFFFFFu);
  EXPECT_EQ(target.PixelRGB(1, 0), 0xFFFFFFu);
}

TEST(GIFImage, TransparentEntryIsNudgedAndLeftOutWhenDrawing) {
  // Entries 1 and 3 are both white; 3 is transparent. Pixels: 1 3 2.
  auto bytes = GifBytes()
                   .Screen(3, 1, 2)
                   .Color(1, 255, 255, 255)
                   .Color(3, 255, 255, 255)
                   .GraphicControl(true, 3)
                   .Image(0, 0, 3, 1, SimpleLzw({1, 3, 2}, 2))
                   .Trailer()
                   .Bytes();
  auto image = Load(bytes);
  // The transparent entry is moved off white by one step of blue, so it no longer equals entry 1.
  EXPECT_EQ(image->Frames(0).TransparentColor(), fw::RGB(255, 255, 254));
  EXPECT_TRUE(image->Transparent());
  fw::TBitmap target(3, 1);
  target.Canvas().Brush().Color = fw::clRed;
  target.Canvas().FillRect(fw::Rect(0, 0, 3, 1));
  // The target was filled red, so a pixel left out shows red.
  image->Draw(target.Canvas(), fw::Rect(0, 0, 3, 1));
  EXPECT_EQ(target.PixelRGB(0, 0), 0xFFFFFFu);  // entry 1 stays
  EXPECT_EQ(target.PixelRGB(1, 0), 0xFF0000u);  // left out: the red shows
  // Opaque drawing shows entry 3 in its nudged colour.
  image->SetTransparent(false);
  // Drawn again over the same target; the middle pixel now shows entry 3.
  image->Draw(target.Canvas(), fw::Rect(0, 0, 3, 1));
  EXPECT_EQ(target.PixelRGB(1, 0), 0xFFFFFEu);
}

TEST(GIFImage, TransparencyEdgeCases) {
  auto px = SimpleLzw({0, 1}, 2);
  // Index at or past the colour count: no transparent colour.
  auto out_of_range = Load(
      GifBytes().Screen(2, 1, 1).GraphicControl(true, 2).Image(0, 0, 2, 1, px).Trailer().Bytes());
  // Index 2 lies past a 1-bit table's two entries, so there is no transparent colour.
  EXPECT_EQ(out_of_range->Frames(0).TransparentColor(), fw::clNone);
  EXPECT_FALSE(out_of_range->Transparent());
  // Blue 0 moves up; a table where the colour cannot be made unique stops.
  auto black = Load(GifBytes()
                        .Screen(2, 1, 1)
                        .Color(1, 0, 0, 0)
                        .GraphicControl(true, 1)
                        .Image(0, 0, 2, 1, px)
                        .Trailer()
                        .Bytes());
  // Black cannot lower its blue, so it becomes 0,0,1.
  EXPECT_EQ(black->Frames(0).TransparentColor(), fw::RGB(0, 0, 1));
  GifBytes full;
  full.Screen(2, 1, 8);
  // All 256 entries share red and green 9 and use every blue from 0 to 255, so no change of blue
  // can give a colour that is not already in the table.
  for (int i = 0; i < 256; ++i) full.Color(i, 9, 9, static_cast<uint8_t>(i));
  // Entry 0 then repeats entry 200's colour and is made transparent.
  full.Color(0, 9, 9, 200)
      .GraphicControl(true, 0)
      .Image(0, 0, 2, 1, SimpleLzw({0, 1}, 8))
      .Trailer();
  auto crowded = Load(full.Bytes());  // must not hang
  // A colour is still reported, not clNone.
  EXPECT_NE(crowded->Frames(0).TransparentColor(), fw::clNone);
}

TEST(GIFImage, CommentsAfterTheLastImageBelongToTheFile) {
  auto bytes = GifBytes()
                   .Screen(1, 1, 1)
                   .Comment({"before"})
                   .Image(0, 0, 1, 1, SimpleLzw({0}, 2))
                   .Comment({"one", "two"})
                   .Comment({"three"})
                   .Trailer()
                   .Bytes();
  auto image = Load(bytes);
  // Comments after the last image go to the header. Sub-blocks of one comment stay separate
  // elements, and separate comments are joined by a "\r\n\r\n" element.
  EXPECT_EQ(image->Header().Comment, (std::vector<std::string>{"one", "two", "\r\n\r\n", "three"}));
  // The comment before the image stays with the frame as its one extension.
  ASSERT_EQ(image->Frames(0).Extensions().size(), 1u);
  EXPECT_EQ(image->Frames(0).Extensions()[0]->Data(), (std::vector<std::string>{"before"}));
}

TEST(GIFImage, SizeCannotBeSet) {
  auto image = Load(SmallGif());
  for (int which = 0; which < 2; ++which) {
    try {
      // Both setters throw the same message.
      which ? image->SetHeight(5) : image->SetWidth(5);
      // Reached only if the setter returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const fw::EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Cannot change the Size of a GIF image");
    }
  }
}

// Damaged files: each one fails with its message or loads (marked corrupted
// where data is missing), with both settings of the tolerance switch, never
// reading or writing outside its buffers (the sanitizers watch).
TEST(GIFImage, MalformedInputsFailCleanly) {
  // 64 values below 4, coded with minimum size 2, for an 8x8 frame.
  auto px = SimpleLzw(Ramp(64, 4), 2);
  auto with_image = [](const std::vector<uint8_t>& encoded, int w = 8, int h = 8,
                       bool interlaced = false) {
    // Defaults to a frame filling the 8x8 screen.
    return GifBytes().Screen(8, 8, 2).Image(0, 0, w, h, encoded, 0, interlaced).Trailer().Bytes();
  };
  // Packs raw (code, width) pairs into sub-blocks behind the given minimum code size; open leaves
  // out the closing zero-length block.
  auto codes = [](std::initializer_list<std::pair<uint32_t, int>> list, int min = 2,
                  bool open = false) {
    CodePacker p;
    for (auto [code, size] : list) p.Put(code, size);
    return p.Blocks(min, open);
  };
  std::vector<uint8_t> cut_mid_block = with_image(px);
  // Drops the trailer, the zero terminator and four data bytes, which cuts into the last
  // sub-block.
  cut_mid_block.resize(cut_mid_block.size() - 6);
  std::vector<uint8_t> cut_mid_code = px;
  // Keeps the code size byte, a length byte and three data bytes, so the data stops short of the
  // length it announced.
  cut_mid_code.resize(5);
  // 65535 × 65535 is about 4.29 billion pixels, yet only one pixel of data follows; the load must
  // refuse it by size.
  std::vector<uint8_t> huge =
      GifBytes().Screen(1, 1, 1).Image(0, 0, 65535, 65535, SimpleLzw({0}, 2)).Trailer().Bytes();
  std::vector<uint8_t> many_frames = GifBytes().Screen(1, 1, 1).Bytes();
  for (int i = 0; i < 3000; ++i) {
    // An empty signature makes GifBytes give just the image bytes, so the 3000 one-pixel images
    // are appended after one screen.
    auto f = GifBytes("").Image(0, 0, 1, 1, SimpleLzw({1}, 2)).Bytes();
    many_frames.insert(many_frames.end(), f.begin(), f.end());
  }
  many_frames.push_back(';');

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string tolerant;  // outcome with TolerateCorruptGif on
    std::string strict;    // and off
  };
  // With minimum size 2, codes start 3 bits wide: 4 is clear, 5 is end and 6 is the first free
  // entry. So 7 right after clear, or 6 before any table entry exists, is corrupt. Tolerant
  // loading marks damage where strict loading throws, except that clear codes only and a truncated
  // interlaced frame are only marked in both modes.
  std::vector<Case> cases = {
      {"code size 1", with_image(codes({{2, 2}, {0, 2}, {3, 2}}, 1)), "corrupted",
       "GIF code size not in range 2 to 9"},
      {"code size 12", with_image(codes({{4096, 13}, {0, 13}}, 12)), "corrupted",
       "GIF code size not in range 2 to 9"},
      {"code size 0", with_image(codes({}, 0)), "corrupted", "GIF code size not in range 2 to 9"},
      {"code past next free", with_image(codes({{4, 3}, {0, 3}, {7, 3}, {5, 3}})), "corrupted",
       "GIF encoded data is corrupt"},
      {"far code right after clear", with_image(codes({{4, 3}, {7, 3}, {1, 3}})), "corrupted",
       "GIF encoded data is corrupt"},
      {"first code without clear is a table code", with_image(codes({{6, 3}, {1, 3}})), "corrupted",
       "GIF encoded data is corrupt"},
      {"end code at once", with_image(codes({{5, 3}})), "ok", "ok"},
      {"clear codes only", with_image(codes({{4, 3}, {4, 3}, {4, 3}})), "corrupted", "corrupted"},
      {"no encoded data", GifBytes().Screen(8, 8, 2).Raw({',', 0, 0, 0, 0, 8, 0, 8, 0, 0}).Bytes(),
       "corrupted", "Stream read error"},
      {"cut mid sub-block", cut_mid_block, "corrupted", "Stream read error"},
      {"cut mid code", with_image(cut_mid_code), "corrupted", "Stream read error"},
      {"sub-blocks never end", with_image(codes({{4, 3}, {1, 3}}, 2, true)), "corrupted",
       "Stream read error"},
      {"frame outside the screen",
       GifBytes().Screen(8, 8, 2).Image(60000, 60000, 8, 8, px).Trailer().Bytes(), "ok", "ok"},
      {"zero width", with_image(px, 0, 8), "ok", "ok"},
      {"zero size on zero screen",
       GifBytes().Screen(0, 0, 2).Image(0, 0, 0, 0, px).Trailer().Bytes(), "ok", "ok"},
      {"width x height too large", huge, "GIF image is too large", "GIF image is too large"},
      {"pixel values past the table",
       GifBytes().Screen(8, 8, 1).Image(0, 0, 8, 8, SimpleLzw(Ramp(64, 4), 2)).Trailer().Bytes(),
       "ok", "ok"},
      {"tiny interlaced", with_image(SimpleLzw({1, 2, 3}, 2), 1, 3, true), "ok", "ok"},
      {"truncated interlaced", with_image(codes({{4, 3}, {1, 3}, {2, 3}}), 8, 8, true), "corrupted",
       "corrupted"},
      {"repeated extensions",
       GifBytes()
           .Screen(1, 1, 1)
           .GraphicControl(true, 1)
           .GraphicControl(true, 0)
           .Comment({"a"})
           .Comment({"b"})
           .Loop(1)
           .Loop(2)
           .Image(0, 0, 1, 1, SimpleLzw({1}, 2))
           .Trailer()
           .Bytes(),
       "ok", "ok"},
      {"plain text only",
       GifBytes()
           .Screen(1, 1, 1)
           .Raw({'!', 1, 12, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 'x', 0})
           .Trailer()
           .Bytes(),
       "ok", "ok"},
      {"extension cut short", GifBytes().Screen(1, 1, 1).Raw({'!', 0xF9, 4, 1}).Bytes(),
       "Stream read error", "Stream read error"},
      {"comment block cut short", GifBytes().Screen(1, 1, 1).Raw({'!', 0xFE, 9, 'a'}).Bytes(),
       "Stream read error", "Stream read error"},
      {"unknown extension cut short", GifBytes().Screen(1, 1, 1).Raw({'!', 0xCE, 9, 'a'}).Bytes(),
       "Stream read error", "Stream read error"},
      {"unknown extension cut short after an image",
       GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, px).Raw({'!', 0x2A, 2, 'a', 'b', 9}).Bytes(),
       "corrupted", "Stream read error"},
      {"comment cut short after an image",
       GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, px).Raw({'!', 0xFE, 9, 'a'}).Bytes(),
       "corrupted", "Stream read error"},
      {"second descriptor cut short",
       GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, px).Raw({',', 0, 0, 1}).Bytes(), "corrupted",
       "Stream read error"},
      {"descriptor cut short", GifBytes().Screen(1, 1, 1).Raw({',', 0, 0, 1}).Bytes(),
       "Stream read error", "Stream read error"},
      {"local table cut short",
       GifBytes().Screen(1, 1, 0).Raw({',', 0, 0, 0, 0, 1, 0, 1, 0, 0x87, 1, 2}).Bytes(),
       "Stream read error", "Stream read error"},
      {"thousands of frames", many_frames, "ok", "ok"},
  };
  // The outer loop runs every case under both settings.
  for (bool tolerate : {true, false}) {
    ToleranceGuard guard(tolerate);
    for (const Case& c : cases) {
      // Each frame is decoded, so errors found during decoding count toward the outcome.
      std::string outcome = Outcome(c.bytes);
      const std::string& expected = tolerate ? c.tolerant : c.strict;
      EXPECT_EQ(outcome, expected) << c.name << (tolerate ? " (tolerant)" : " (strict)");
    }
  }
}

// A file cut anywhere after its first complete image keeps that image when
// damage is tolerated; strict loading fails with the read error.
TEST(GIFImage, CutAfterACompleteImageKeepsIt) {
  // 30 values below 4 for a 6x5 image.
  std::vector<uint8_t> pixels = Ramp(6 * 5, 4);
  GifBytes gif;
  gif.Screen(6, 5, 2).Image(0, 0, 6, 5, SimpleLzw(pixels, 2));
  // Bytes of the header, screen and first image; every cut from here on leaves that image whole.
  const size_t first_image_end = gif.Bytes().size();
  // After it come a comment, an unknown 0xCE block whose data holds ',' and ';' bytes, a graphic
  // control block and a second image with a local table.
  auto full = gif.Comment({"made by hand", "second line"})
                  .Raw({'!', 0xCE, 3, 'a', ',', ';', 1, 0, 0})
                  .GraphicControl(true, 1)
                  .Image(0, 0, 6, 5, SimpleLzw(Ramp(30, 3), 2), 2)
                  .Trailer()
                  .Bytes();
  // Every cut point from the end of the first image to one byte short of the whole file.
  for (size_t size = first_image_end; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    {
      ToleranceGuard tolerant(true);
      auto image = Load(cut);
      // With tolerance on, the first frame survives every cut with its pixels intact.
      ASSERT_GE(image->FrameCount(), 1);
      EXPECT_EQ(Indices(image->Frames(0)), pixels);
    }
    ToleranceGuard strict(false);
    std::string error = LoadError(cut);
    // Strict loading may succeed at some cut points, but when it fails it must fail only with the
    // read error.
    EXPECT_TRUE(error.empty() || error == "Stream read error") << error;
  }
  // Cut inside the comment's first sub-block, as in the field.
  std::vector<uint8_t> in_comment(full.begin(),
                                  full.begin() + static_cast<std::ptrdiff_t>(first_image_end + 6));
  // Six bytes in: '!', 0xFE, the length byte and three bytes of the comment text.
  auto image = Load(in_comment);
  EXPECT_EQ(image->FrameCount(), 1);
  // The file is marked corrupted while its one complete frame is not.
  EXPECT_TRUE(image->Corrupted());
  EXPECT_FALSE(image->Frames(0).Corrupted());
}

TEST(GIFImage, DataEndingEarlyLeavesRowsZeroAndMarksCorrupted) {
  // 8x8, only the first row and a bit is in the data, no end code.
  CodePacker p;
  // Clear code 4, 3 bits wide.
  p.Put(4, 3);
  for (int i = 0; i < 9; ++i)
    p.Put(1, i < 3 ? 3 : 4);  // the third code's entry widens codes to 4 bits
  auto image = Load(GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, p.Blocks(2)).Trailer().Bytes());
  EXPECT_TRUE(image->Corrupted());
  auto idx = Indices(image->Frames(0));
  // Each code gives one pixel of 1, so nine pixels fill the first row of 8 and one more. The other
  // 55 of the 64 stay 0.
  EXPECT_EQ(std::count(idx.begin(), idx.begin() + 9, 1), 9);
  EXPECT_EQ(std::count(idx.begin() + 9, idx.end(), 0), 55);

  // Strict mode for the two failures below.
  ToleranceGuard strict(false);
  auto truncated = GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, SimpleLzw(Ramp(64, 4), 2)).Bytes();
  // With no trailer, this drops the zero terminator and the last two data bytes.
  truncated.resize(truncated.size() - 3);
  EXPECT_EQ(LoadError(truncated), "Stream read error");
  // Minimum code size 13, one data byte and the terminator; 13 lies outside 2 to 9.
  auto bad_size = GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, {13, 1, 0, 0}).Trailer().Bytes();
  EXPECT_EQ(LoadError(bad_size), "GIF code size not in range 2 to 9");
}

TEST(GIFImage, FullTableWithoutClearKeepsDecoding) {
  // Enough varied pixels to fill the 4096-entry table; the plain encoder
  // never clears, so the decoder must stop adding entries and carry on.
  std::mt19937 rng(7);
  // 40,000 random bytes make far more new strings than the 4096 - 258 entries the table can take.
  std::vector<uint8_t> pixels(200 * 200);
  for (auto& p : pixels) p = static_cast<uint8_t>(rng() % 256);
  auto image = Load(
      GifBytes().Screen(200, 200, 8).Image(0, 0, 200, 200, SimpleLzw(pixels, 8)).Trailer().Bytes());
  EXPECT_FALSE(image->Corrupted());
  EXPECT_EQ(Indices(image->Frames(0)), pixels);
}

// Decoded strings run across row ends and, when interlaced, across rows far
// apart in the bitmap. Widths that leave padding in the bitmap rows (1489 as
// in the field) and narrow ones must decode as giflib does, at every depth,
// and the padding must stay 0.
TEST(GIFImage, RowsOfAnyWidthMatchGiflib) {
  std::mt19937 rng(5);
  struct Case {
    int width, height, bits;
    bool interlaced;
  } cases[] = {{1489, 23, 8, false}, {1489, 23, 8, true}, {1489, 9, 1, false}, {1489, 9, 4, true},
               {7, 40, 8, true},     {1, 50, 8, false},   {13, 13, 3, false},  {3, 5, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.bits << " bits"
                                    << (c.interlaced ? ", interlaced" : ""));
    const size_t w = static_cast<size_t>(c.width);
    // 1, 3, 4 or 8 bits give 2, 8, 16 or 256 colours.
    const unsigned colors = 1u << c.bits;
    // Rows that mostly repeat the one above, so strings grow long.
    std::vector<uint8_t> pixels(w * static_cast<size_t>(c.height));
    // The first row is random; after that each pixel copies the one above, except about one in 16
    // drawn fresh.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(i < w || rng() % 16 == 0 ? rng() % colors : pixels[i - w]);
    // Interlaced rows are stored in passes starting at rows 0, 4, 2, 1, steps 8, 8, 4, 2.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    std::vector<uint8_t> stored;
    for (int pass = 0; pass < (c.interlaced ? 4 : 1); ++pass)
      for (int y = c.interlaced ? starts[pass] : 0; y < c.height;
           y += c.interlaced ? steps[pass] : 1) {
        auto row = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * w);
        stored.insert(stored.end(), row, row + static_cast<std::ptrdiff_t>(w));
      }
    // The minimum code size is at least 2 even for 1-bit pixels, as GIF requires.
    auto bytes =
        GifBytes()
            .Screen(c.width, c.height, c.bits)
            .Image(0, 0, c.width, c.height, SimpleLzw(stored, std::max(c.bits, 2)), 0, c.interlaced)
            .Trailer()
            .Bytes();
    auto image = Load(bytes);
    EXPECT_FALSE(image->Corrupted());
    EXPECT_TRUE(Indices(image->Frames(0)) == pixels);
    auto peer = gif_test::GiflibDecode(bytes);
    ASSERT_TRUE(peer.Ok) << peer.Error;
    EXPECT_TRUE(peer.Frames.at(0).Indices == pixels);
    const fw::TBitmap& bmp = image->Frames(0).Bitmap();
    // Bytes in a row that hold pixels, rounded up. For 1489 pixels at 4 bits, (5956 + 7) / 8 =
    // 745; the bytes from there up to Stride are padding.
    const size_t used = (w * static_cast<size_t>(fw::BitsPerPixel(bmp.PixelFormat())) + 7) / 8;
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* line = bmp.ScanLine(y);
      // Each row's bytes from used up to Stride must be 0.
      ASSERT_TRUE(std::all_of(line + used, line + bmp.Stride(), [](uint8_t b) { return b == 0; }))
          << "padding of row " << y;
    }
  }
}

// Codes run across sub-block ends wherever those fall; the same codes cut
// into sub-blocks of any size decode the same.
TEST(GIFImage, SubBlockSizesDoNotChangeThePixels) {
  std::mt19937 rng(9);
  std::vector<uint8_t> pixels(61 * 13);
  // The same repeat pattern as above, with one pixel in four drawn fresh.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i < 61 || rng() % 4 == 0 ? rng() % 256 : pixels[i - 61]);
  const std::vector<uint8_t> encoded = SimpleLzw(pixels, 8);
  // The sub-blocks' data joined, without the code size byte.
  std::vector<uint8_t> joined;
  // Walks the length-prefixed sub-blocks, starting after the code size byte, until the zero
  // terminator.
  for (size_t pos = 1; encoded[pos] != 0; pos += encoded[pos] + 1u)
    joined.insert(joined.end(), encoded.begin() + static_cast<std::ptrdiff_t>(pos + 1),
                  encoded.begin() + static_cast<std::ptrdiff_t>(pos + 1 + encoded[pos]));
  // Sizes from 1 up to the 255 maximum, including those around 8.
  for (size_t size : {1, 2, 3, 7, 8, 9, 16, 254, 255}) {
    SCOPED_TRACE(size);
    // The new data starts with the minimum code size 8.
    std::vector<uint8_t> blocks{8};
    for (size_t pos = 0; pos < joined.size(); pos += size) {
      // The last block takes what is left; 7-byte blocks over 100 bytes give 14 full blocks and
      // one of 2.
      size_t n = std::min(size, joined.size() - pos);
      blocks.push_back(static_cast<uint8_t>(n));
      blocks.insert(blocks.end(), joined.begin() + static_cast<std::ptrdiff_t>(pos),
                    joined.begin() + static_cast<std::ptrdiff_t>(pos + n));
    }
    // The zero-length terminator.
    blocks.push_back(0);
    auto image = Load(GifBytes().Screen(61, 13, 8).Image(0, 0, 61, 13, blocks).Trailer().Bytes());
    EXPECT_FALSE(image->Corrupted());
    EXPECT_TRUE(Indices(image->Frames(0)) == pixels);
  }
}

TEST(GIFImage, WriterRoundTripsEveryDepth) {
  std::mt19937 rng(3);
  for (auto format :
       {fw::TPixelFormat::pf1bit, fw::TPixelFormat::pf4bit, fw::TPixelFormat::pf8bit}) {
    for (auto [w, h] : {std::pair{1, 1}, {13, 7}, {300, 200}}) {
      int colors = 1 << fw::BitsPerPixel(format);
      fw::TBitmap bmp(w, h, format);
      std::vector<fw::TPaletteEntry> palette;
      for (int i = 0; i < colors; ++i)
        palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
      bmp.SetPalette(palette);
      std::vector<uint8_t> expected;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Runs and noise, so both long strings and table resets occur.
          int v = (x / 5 + y) % colors;
          if (rng() % 4 == 0) v = static_cast<int>(rng() % static_cast<unsigned>(colors));
          bmp.SetPixelIndex(x, y, v);
          expected.push_back(static_cast<uint8_t>(v));
        }
      TGIFImage out;
      // Assigning from a bitmap makes a one-frame image of it.
      out.Assign(&bmp);
      auto bytes = out.SaveToBytes();
      auto back = Load(bytes);
      EXPECT_EQ(Indices(back->Frames(0)), expected) << w << "x" << h << " " << colors;
      // The last entry, at 1, 15 or 255 depending on depth.
      EXPECT_EQ(back->Frames(0).Bitmap().Palette()[colors - 1],
                palette[static_cast<size_t>(colors - 1)]);
      EXPECT_FALSE(back->Corrupted());
    }
  }
}

TEST(GIFImage, WriterKeepsExtensionsLoopAndComment) {
  auto bytes = GifBytes()
                   .Screen(2, 1, 1)
                   .Loop(3)
                   .GraphicControl(true, 1, 5)
                   .Image(0, 0, 2, 1, SimpleLzw({1, 0}, 2))
                   .Image(0, 0, 2, 1, SimpleLzw({0, 1}, 2), 2)
                   .Comment({"made here"})
                   .Trailer()
                   .Bytes();
  auto image = Load(bytes);
  image->SetVersion(1);  // raised again because of the extensions
  auto written = image->SaveToBytes();
  // The written signature is 89a.
  EXPECT_EQ(std::string(written.begin(), written.begin() + 6), "GIF89a");
  auto back = Load(written);
  EXPECT_EQ(back->FrameCount(), 2);
  EXPECT_TRUE(back->Looping());
  EXPECT_EQ(back->RepeatCount(), 3);
  EXPECT_EQ(back->Header().Comment, (std::vector<std::string>{"made here"}));
  // The transparent colour survives the write.
  EXPECT_EQ(back->Frames(0).TransparentColor(), image->Frames(0).TransparentColor());
  // The second frame comes back with its own table.
  EXPECT_TRUE(back->Frames(1).LocalColors());
  EXPECT_EQ(Indices(back->Frames(1)), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(back->Frames(1).Bitmap().Palette()[0], (fw::TPaletteEntry{255, 255, 255}));

  TGIFImage none;
  try {
    // An empty image has nothing to write and throws.
    none.SaveToBytes();
    ADD_FAILURE();
  } catch (const fw::EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "No GIF Data to write");
  }
}

TEST(GIFImage, StoredFormAndOneByteReplay) {
  // Registration lets TPicture find the class by the name written into the stream.
  img::RegisterGIFImage();
  auto original = SmallGif(true);
  fw::TMemoryStream stored;
  uint8_t name_length = 9;
  // Stored form: a length byte, the class name, a 4-byte little-endian count, then the GIF bytes.
  stored.WriteBuffer(&name_length, 1);
  stored.WriteBuffer("TGIFImage", 9);
  uint32_t count = static_cast<uint32_t>(original.size());
  // For example, a count of 300 gives {44, 1, 0, 0}.
  uint8_t count_bytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                            uint8_t(count >> 24)};
  stored.WriteBuffer(count_bytes, 4);
  stored.WriteBuffer(original.data(), static_cast<int64_t>(original.size()));
  const uint8_t trailing = 0x55;  // data after the picture must stay unread
  stored.WriteBuffer(&trailing, 1);

  TrickleStream trickle(stored.Bytes());
  fw::TPicture picture;
  picture.ReadData(trickle);
  auto* gif = dynamic_cast<TGIFImage*>(picture.Graphic());
  ASSERT_NE(gif, nullptr);
  // Reading must stop at the end of the counted bytes, leaving only the trailing byte unread.
  EXPECT_EQ(trickle.Position(), static_cast<int64_t>(stored.Size()) - 1);
  auto direct = Load(original);
  EXPECT_EQ(Indices(gif->Frames(0)), Indices(direct->Frames(0)));

  // Writing the stored form gives the count and the GIF bytes back.
  fw::TMemoryStream again;
  gif->WriteData(again);
  TrickleStream replay(again.Bytes());
  TGIFImage from_replay;
  from_replay.ReadData(replay);
  EXPECT_EQ(Indices(from_replay.Frames(0)), Indices(direct->Frames(0)));

  // A count larger than the data is a read error, not a huge allocation.
  std::vector<uint8_t> lying = {0xFF, 0xFF, 0xFF, 0x7F, 'G', 'I', 'F'};
  // The count 0xFF 0xFF 0xFF 0x7F read little-endian is 2,147,483,647, but only three bytes
  // follow.
  TrickleStream short_stream(lying);
  TGIFImage lied_to;
  EXPECT_THROW(lied_to.ReadData(short_stream), fw::EReadError);

  // The same picture through a stream delivering one byte at a time.
  TrickleStream plain(original);
  TGIFImage from_plain;
  // LoadFromStream has no count, so it must find the end from the GIF itself, one byte per read.
  from_plain.LoadFromStream(plain);
  EXPECT_EQ(Indices(from_plain.Frames(0)), Indices(direct->Frames(0)));

  // The extension, the file description and the clipboard format are registered under GIF.
  EXPECT_EQ(fw::GraphicClassForExtension("GIF"), "TGIFImage");
  EXPECT_EQ(fw::FileFormatDescription("gif"), "CompuServe GIF Image");
  EXPECT_EQ(img::GIFClipboardFormat(), fw::RegisterClipboardFormat("GIF Image"));
}

TEST(GIFImage, CopiesShareTheHeaderAndKeepFrames) {
  auto image = Load(GifBytes()
                        .Screen(2, 1, 1)
                        .GraphicControl(true, 0)
                        .Image(0, 0, 2, 1, SimpleLzw({1, 0}, 2))
                        .Image(0, 0, 2, 1, SimpleLzw({0, 0}, 2))
                        .Trailer()
                        .Bytes());
  TGIFImage copy;
  copy.Assign(image.get());
  // The two are equal, and the one-frame copy below is equal too, so == does not compare frame
  // lists.
  EXPECT_TRUE(copy == *image);
  EXPECT_EQ(copy.FrameCount(), 2);
  EXPECT_EQ(Indices(copy.Frames(0)), (std::vector<uint8_t>{1, 0}));

  TGIFImage one;
  // Assigning a single frame makes a one-frame image of it.
  one.Assign(&image->Frames(1));
  EXPECT_EQ(one.FrameCount(), 1);
  EXPECT_TRUE(one == *image);
  EXPECT_EQ(Indices(one.Frames(0)), (std::vector<uint8_t>{0, 0}));

  fw::TBitmap bmp;
  // AssignTo carries the first frame's size and transparency into the bitmap.
  image->AssignTo(bmp);
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_TRUE(bmp.Transparent());
  EXPECT_EQ(bmp.TransparentColor(), image->Frames(0).TransparentColor());

  // Add appends a frame built from the image and returns it; the version stays 2.
  auto& added = copy.Add(image.get());
  EXPECT_EQ(copy.FrameCount(), 3);
  EXPECT_EQ(copy.Version(), 2);
  EXPECT_EQ(added.Width(), 2);

  // Assigning null empties the copy, after which it no longer equals the source.
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_FALSE(copy == *image);
}

TEST(GIFImage, ProgressIsReported) {
  auto bytes = GifBytes()
                   .Screen(64, 64, 2)
                   .Image(0, 0, 64, 64, SimpleLzw(Ramp(64 * 64, 4), 2))
                   .Trailer()
                   .Bytes();
  TGIFImage image;
  std::vector<std::pair<fw::TProgressStage, int>> seen;
  image.OnProgress = [&](fw::TGraphic*, fw::TProgressStage stage, int percent, const std::string&) {
    seen.push_back({stage, percent});
  };
  image.LoadFromBytes(bytes.data(), bytes.size());
  // At least a start, one running call and an end.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), std::make_pair(fw::TProgressStage::psStarting, 0));
  EXPECT_EQ(seen.back(), std::make_pair(fw::TProgressStage::psEnding, 100));
  // Calls between the first and last are running, with a percentage that never goes down.
  for (size_t i = 1; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, fw::TProgressStage::psRunning);
    EXPECT_GE(seen[i].second, seen[i - 1].second);
  }

  // A failing decode ends at 0 % with the error's text.
  ToleranceGuard strict(false);
  seen.clear();
  std::string message;
  image.OnProgress = [&](fw::TGraphic*, fw::TProgressStage stage, int percent,
                         const std::string& m) {
    seen.push_back({stage, percent});
    message = m;
  };
  // Minimum code size 1, below the allowed 2.
  auto bad = GifBytes().Screen(8, 8, 2).Image(0, 0, 8, 8, {1, 1, 0, 0}).Trailer().Bytes();
  EXPECT_THROW(image.LoadFromBytes(bad.data(), bad.size()), fw::EInvalidGraphicOperation);
  EXPECT_EQ(seen.back(), std::make_pair(fw::TProgressStage::psEnding, 0));
  EXPECT_EQ(message, "GIF code size not in range 2 to 9");
  EXPECT_EQ(image.FrameCount(), 0);  // the failing first frame is removed
}

TEST(GIFImage, LogoLayoutAndDecoding) {
  const std::vector<uint8_t>& stored = LogoGifData();
  // 14 stored-form bytes, 13 bytes of header and screen descriptor, and a 256-entry table of 768
  // bytes.
  ASSERT_GT(stored.size(), 14u + 13u + 768u);
  EXPECT_EQ(stored[0], 9);
  EXPECT_EQ(std::string(stored.begin() + 1, stored.begin() + 10), "TGIFImage");
  // The little-endian count must equal the GIF bytes that follow it.
  uint32_t count =
      stored[10] | (stored[11] << 8) | (stored[12] << 16) | (uint32_t(stored[13]) << 24);
  ASSERT_EQ(count, stored.size() - 14);
  std::vector<uint8_t> gif(stored.begin() + 14, stored.end());
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 6, gif.begin() + 13),
            (std::vector<uint8_t>{65, 0, 33, 0, 0xF7, 0, 0}));
  // Entries 1 and 202 are both white.
  for (int entry : {1, 202})
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13 + entry * 3, gif.begin() + 16 + entry * 3),
              (std::vector<uint8_t>{255, 255, 255}))
        << entry;
  // The graphic control block starts right after the table.
  const size_t gce = 13 + 768;
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + gce, gif.begin() + gce + 8),
            (std::vector<uint8_t>{'!', 0xF9, 4, 1, 0, 0, 202, 0}));
  EXPECT_EQ(std::vector<uint8_t>(gif.begin() + gce + 8, gif.begin() + gce + 19),
            (std::vector<uint8_t>{',', 0, 0, 0, 0, 65, 0, 33, 0, 0, 8}));
  EXPECT_EQ(gif.back(), ';');

  img::RegisterGIFImage();
  fw::TMemoryStream stream(stored);
  fw::TPicture picture;
  picture.ReadData(stream);
  auto* logo = dynamic_cast<TGIFImage*>(picture.Graphic());
  ASSERT_NE(logo, nullptr);
  ASSERT_EQ(logo->FrameCount(), 1);
  const fw::TBitmap& bmp = logo->Frames(0).Bitmap();
  EXPECT_EQ(bmp.PixelFormat(), fw::TPixelFormat::pf8bit);
  EXPECT_EQ(bmp.Width(), 65);
  EXPECT_EQ(bmp.Height(), 33);
  // 65 pixels at 8 bits, padded to 68 bytes per row, a multiple of 4.
  EXPECT_EQ(bmp.Stride(), 68);
  EXPECT_EQ(bmp.Palette().size(), 256u);
  EXPECT_EQ(logo->Frames(0).TransparentColor(), fw::RGB(255, 255, 254));
  EXPECT_FALSE(logo->Corrupted());
  // The top-left pixel uses entry 202, the transparent one.
  EXPECT_EQ(bmp.PixelIndex(0, 0), 202);

  // The form's picture controls draw opaque: entry 202 shows in its nudged colour.
  logo->SetTransparent(false);
  fw::TBitmap target(65, 33);
  logo->Draw(target.Canvas(), fw::Rect(0, 0, 65, 33));
  EXPECT_EQ(target.PixelRGB(0, 0), 0xFFFFFEu);
}

TEST(GIFImage, PixelValuesAndCodeSizesNotMatchingTheTable) {
  // 8-entry table (4-bit bitmap): value 12 is past the table and draws the fill colour.
  auto past =
      Load(GifBytes().Screen(2, 1, 3).Image(0, 0, 2, 1, SimpleLzw({12, 3}, 4)).Trailer().Bytes());
  const fw::TBitmap& bmp = past->Frames(0).Bitmap();
  // The index is kept as given, not clamped to the table.
  EXPECT_EQ(bmp.PixelIndex(0, 0), 12);
  EXPECT_EQ(bmp.PixelRGB(0, 0), 0x808080u);
  EXPECT_EQ(bmp.PixelIndex(1, 0), 3);

  // A minimum code size below the table's bits: codes past the end code are
  // table entries, whatever the table size.
  std::vector<uint8_t> pixels = {1, 1, 1, 1, 1, 1, 2, 3, 2, 3, 2, 3};
  auto bytes =
      GifBytes().Screen(12, 1, 8).Image(0, 0, 12, 1, SimpleLzw(pixels, 2)).Trailer().Bytes();
  // Our reader and giflib must both give back the pixels.
  EXPECT_EQ(Indices(Load(bytes)->Frames(0)), pixels);
  EXPECT_EQ(gif_test::GiflibDecode(bytes).Frames.at(0).Indices, pixels);
}

// Inputs the fuzzer stopped on, replayed the way the fuzz target drives them:
// load, decode every frame, draw, write and read back.
TEST(GIFImage, FuzzerFindingsRunCleanly) {
  // Each file in UW_GIF_FUZZ_CASES holds one kept input.
  for (const auto& entry : std::filesystem::directory_iterator(UW_GIF_FUZZ_CASES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().filename().string());
    TGIFImage image;
    try {
      image.LoadFromBytes(bytes.data(), bytes.size());
      for (int i = 0; i < image.FrameCount(); ++i) (void)image.Frames(i).Bitmap();
      fw::TBitmap target(17, 9);
      // A target smaller than most images, so drawing has to scale.
      image.Draw(target.Canvas(), fw::Rect(0, 0, 17, 9));
      auto written = image.SaveToBytes();
      TGIFImage again;
      again.LoadFromBytes(written.data(), written.size());
      // A written image, read back, must keep its frame count.
      EXPECT_EQ(again.FrameCount(), image.FrameCount());
    } catch (const fw::EInvalidGraphicOperation& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
}
