// The picture system: class registry, file formats, clipboard format
// numbers, and the stored form of a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestPixels.h"
#include "framework/core/Exception.h"
#include "framework/core/Stream.h"

namespace fw {
namespace {

// Runs the action and returns the message of the Exception it throws, or "(no error)" when it
// returns normally; exceptions of any other type pass through to the test.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// A graphic class of the test's own, to register and unregister.
class TProbeGraphic : public TGraphic {
 public:
  std::string ClassName() const override { return "TProbeGraphic"; }
  int Width() const override { return 1; }
  int Height() const override { return 1; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  bool Empty() const override { return false; }
  void Draw(TCanvas&, const TRect&) const override {}
  // A probe's stream form is exactly one byte, its value, so a stored probe is its name followed
  // by a single byte.
  void LoadFromStream(TStream& stream) override { stream.ReadBuffer(&value, 1); }
  void SaveToStream(TStream& stream) const override { stream.WriteBuffer(&value, 1); }
  // The copy constructor carries value over, so a clone stores the same byte.
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TProbeGraphic>(*this); }
  uint8_t value = 0;
};

// Nothing in this test registers TBitmap, so the registry must already hold it. Extension lookup
// ignores case and a leading dot. Unknown names give a null graphic and an empty class name.
TEST(GraphicRegistry, BitmapIsRegisteredAtStartUp) {
  std::unique_ptr<TGraphic> graphic = CreateGraphic("TBitmap");
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->ClassName(), "TBitmap");
  for (const char* ext : {"bmp", "BMP", ".bmp", "Bmp"}) EXPECT_EQ(GraphicClassForExtension(ext), "TBitmap") << ext;
  EXPECT_FALSE(FileFormatDescription("bmp").empty());
  EXPECT_EQ(CreateGraphic("TNoSuchGraphic"), nullptr);
  EXPECT_EQ(GraphicClassForExtension("xyz"), "");
}

TEST(GraphicRegistry, ClassesAndFormatsComeAndGo) {
  RegisterGraphicClass("TProbeGraphic", [] { return std::make_unique<TProbeGraphic>(); });
  RegisterFileFormat("prb", "Probe pictures", "TProbeGraphic");
  EXPECT_EQ(CreateGraphic("TProbeGraphic")->ClassName(), "TProbeGraphic");
  EXPECT_EQ(GraphicClassForExtension("PRB"), "TProbeGraphic");
  EXPECT_EQ(FileFormatDescription("prb"), "Probe pictures");
  // Unregistering the class also drops the "prb" format that pointed at it, as the last
  // expectation shows.
  UnregisterGraphicClass("TProbeGraphic");
  EXPECT_EQ(CreateGraphic("TProbeGraphic"), nullptr);
  EXPECT_EQ(GraphicClassForExtension("prb"), "");
}

// Holds only if neither name was registered earlier in the process and nothing registers between
// the two calls. A name registered again gets its old number back, and names are compared without
// regard to case.
TEST(GraphicRegistry, ClipboardFormatsCountUpFromC000) {
  unsigned first = RegisterClipboardFormat("Upgrade Wizard Test Format A");
  unsigned second = RegisterClipboardFormat("Upgrade Wizard Test Format B");
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(RegisterClipboardFormat("Upgrade Wizard Test Format A"), first);
  EXPECT_EQ(RegisterClipboardFormat("upgrade wizard test format b"), second);
}

// Each call builds an identical bitmap, so a second call serves as the reference. Trace: x=0 sets
// (0,0) to index 1, x=1 sets (1,1) to 2, x=2 sets (2,2) to 0, x=3 sets (3,0) to 1, x=4 sets (4,1)
// to 2.
TBitmap Sample() {
  TBitmap bitmap(5, 3, TPixelFormat::pf8bit);
  bitmap.SetPalette({{1, 2, 3}, {200, 100, 0}, {9, 9, 9}});
  for (int x = 0; x < 5; ++x) bitmap.SetPixelIndex(x, x % 3, (x + 1) % 3);
  return bitmap;
}

// The marker written after the picture shows that ReadData takes exactly the picture's bytes and
// no more. The stored form starts with a length byte, 7 for "TBitmap", followed by the name. The
// size check guards the byte indexing that comes next.
TEST(PictureStoredForm, RoundTripNamesTheClassAndLeavesTheRestOfTheStream) {
  TPicture picture;
  picture.SetGraphic(std::make_unique<TBitmap>(Sample()));
  TMemoryStream stream;
  picture.WriteData(stream);
  const uint32_t marker = 0xA5A55A5A;
  stream.WriteBuffer(&marker, 4);
  ASSERT_GT(stream.Size(), 8);
  EXPECT_EQ(stream.Bytes()[0], 7);
  EXPECT_EQ(std::string(stream.Bytes().begin() + 1, stream.Bytes().begin() + 8), "TBitmap");

  stream.SetPosition(0);
  TPicture loaded;
  int changes = 0;
  // One load must fire OnChange exactly once, not once per step.
  loaded.OnChange = [&](TPicture*) { ++changes; };
  loaded.ReadData(stream);
  uint32_t after = 0;
  stream.ReadBuffer(&after, 4);
  EXPECT_EQ(after, marker);
  ASSERT_NE(loaded.Graphic(), nullptr);
  EXPECT_EQ(loaded.Width(), 5);
  EXPECT_TRUE(test::SamePixels(static_cast<TBitmap&>(*loaded.Graphic()), Sample()));
  EXPECT_EQ(changes, 1);
  // Changes inside the graphic reach the picture.
  loaded.Graphic()->SetTransparent(true);
  EXPECT_EQ(changes, 2);
}

// An empty picture stores only a zero name length. Reading that back clears a picture that held a
// graphic.
TEST(PictureStoredForm, EmptyNameClearsAndUnknownClassIsRefused) {
  TPicture empty;
  TMemoryStream stream;
  empty.WriteData(stream);
  EXPECT_EQ(stream.Bytes(), std::vector<uint8_t>{0});

  TPicture picture;
  picture.SetGraphic(std::make_unique<TBitmap>(Sample()));
  stream.SetPosition(0);
  picture.ReadData(stream);
  EXPECT_EQ(picture.Graphic(), nullptr);

  picture.SetGraphic(std::make_unique<TBitmap>(Sample()));
  // A name length of 4 and the name "TFoo", then three bytes that are never read because the class
  // is refused first.
  std::vector<uint8_t> unknown = {4, 'T', 'F', 'o', 'o', 1, 2, 3};
  TMemoryStream bad(unknown);
  EXPECT_EQ(Message([&] { picture.ReadData(bad); }), "Unknown picture file extension (TFoo)");
  EXPECT_NE(picture.Graphic(), nullptr);  // the old graphic stays

  // The name is valid but the bitmap data after it is too short. The read fails, and the old
  // 5-pixel-wide graphic stays.
  std::vector<uint8_t> cut = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p', 200, 0, 0, 0, 'B', 'M'};
  TMemoryStream truncated(cut);
  EXPECT_THROW(picture.ReadData(truncated), Exception);
  EXPECT_EQ(picture.Width(), 5);
  // The length byte claims 9 name bytes but only 2 follow, so reading the name itself fails.
  std::vector<uint8_t> short_name = {9, 'T', 'B'};
  TMemoryStream short_stream(short_name);
  EXPECT_THROW(picture.ReadData(short_stream), EReadError);
}

// The class comes from the extension, case ignored: "logo.BMP" loads as TBitmap. For "v1.2/logo"
// the dot in the folder name is not taken as an extension, and the message holds only ".". A
// missing file throws EFOpenError and keeps the graphic already loaded.
TEST(PictureFiles, LoadPicksTheClassByExtension) {
  auto dir = test::UniqueTempDir("uw-picture-");
  std::filesystem::create_directories(dir);
  std::string path = (dir / "logo.BMP").string();
  Sample().SaveToFile(path);
  TPicture picture;
  picture.LoadFromFile(path);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
  EXPECT_TRUE(test::SamePixels(static_cast<TBitmap&>(*picture.Graphic()), Sample()));

  EXPECT_EQ(Message([&] { picture.LoadFromFile((dir / "logo.xyz").string()); }),
            "Unknown picture file extension (.xyz)");
  EXPECT_EQ(Message([&] { picture.LoadFromFile((dir.string() + "/v1.2/logo")); }),
            "Unknown picture file extension (.)");
  EXPECT_THROW(picture.LoadFromFile((dir / "missing.bmp").string()), EFOpenError);
  EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
  std::filesystem::remove_all(dir);
}

// Assign makes a copy. Sample's (0,0) holds index 1, so setting b's copy to 2 would show up in a
// if the two shared pixels. Assign also takes a graphic directly, and nullptr clears the picture.
TEST(PictureFiles, AssignCopiesTheGraphic) {
  TPicture a, b;
  a.SetGraphic(std::make_unique<TBitmap>(Sample()));
  b.Assign(&a);
  ASSERT_NE(b.Graphic(), nullptr);
  EXPECT_NE(b.Graphic(), a.Graphic());
  static_cast<TBitmap*>(b.Graphic())->SetPixelIndex(0, 0, 2);
  EXPECT_NE(static_cast<TBitmap*>(a.Graphic())->PixelIndex(0, 0), 2);
  TBitmap direct = Sample();
  b.Assign(&direct);
  EXPECT_EQ(b.Graphic()->ClassName(), "TBitmap");
  b.Assign(nullptr);
  EXPECT_EQ(b.Graphic(), nullptr);
}

}  // namespace
}  // namespace fw
