// fontconfig's answers kept between runs (Linux): what is kept comes back
// only under the same stamp and while its file is there; a damaged file
// or a name the file cannot hold is not trusted; the stamp changes with the
// font folders and the locale. Measures of faces are kept the same way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/EnvGuard.h"
#include "framework/platform/linux/FontFileCache.h"

namespace fs = std::filesystem;
using fw::platform::TFontFile;
using fw::platform::TFontFileCache;

namespace {

// Each test gets a fresh mkdtemp folder holding one face file. The cache's own folder under it is
// never made here, so a Store followed by a reread only finds its answer if the cache brings that
// folder into being itself.
class FontFileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in this writable buffer in place, so dir_ is taken from
    // the buffer after the call.
    char pattern[] = "/tmp/uw-font-cache-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    face_ = dir_ + "/Face-Regular.ttf";
    // Only the file's presence matters: an answer is kept only while the file it names is there,
    // and these bytes are not a real font.
    std::ofstream(face_) << "not really a face";
    path_ = dir_ + "/cache/font-files";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_, face_, path_;
};

using testsupport::EnvGuard;

}  // namespace

TEST_F(FontFileCacheTest, AnswersComeBackUnderTheSameStampOnly) {
  {
    TFontFileCache cache(path_, "stamp-1");
    // The cache file does not exist yet, so the first lookup misses.
    EXPECT_FALSE(cache.Find("Face", false, false, true));
    cache.Store("Face", false, false, true, TFontFile{face_, 2});
    cache.Store("Missing Family", true, false, true, TFontFile{});  // "no such family" is an answer too
  }
  TFontFileCache same(path_, "stamp-1");
  std::optional<TFontFile> found = same.Find("Face", false, false, true);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, face_);
  EXPECT_EQ(found->index, 2);
  // A stored default TFontFile comes back as a present but Empty answer, which is not the same as
  // the nullopt of "never asked".
  std::optional<TFontFile> none = same.Find("Missing Family", true, false, true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Empty());
  // Every part of the question counts.
  EXPECT_FALSE(same.Find("Face", true, false, true));
  // Each of the three flags is part of the key, so flipping any one of them alone misses.
  EXPECT_FALSE(same.Find("Face", false, true, true));
  EXPECT_FALSE(same.Find("Face", false, false, false));

  // A different stamp hides every kept answer, the empty one included.
  TFontFileCache changed(path_, "stamp-2");
  EXPECT_FALSE(changed.Find("Face", false, false, true));
  EXPECT_FALSE(changed.Find("Missing Family", true, false, true));
}

TEST_F(FontFileCacheTest, AFileGoneSinceIsAskedAgain) {
  // The temporary cache stores its answer and is destroyed at the end of this statement, before
  // the face file is removed.
  TFontFileCache(path_, "s").Store("Face", false, false, true, TFontFile{face_, 0});
  fs::remove(face_);
  // The kept line still names face_, but that file is gone, so Find reports nothing and the caller
  // asks fontconfig again.
  EXPECT_FALSE(TFontFileCache(path_, "s").Find("Face", false, false, true));
}

TEST_F(FontFileCacheTest, DamagedFilesAndUnkeepableNamesAreNotTrusted) {
  // Made by hand because these cases write the cache file directly instead of going through Store.
  fs::create_directories(dir_ + "/cache");
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a line cut short", "stamp\ts\nFace\t0\t0\t1\t0\t" + face_ + "\nOther\t0\t0\n"},
      {"an empty line", "stamp\ts\nFace\t0\t0\t1\t0\t" + face_ + "\n\nOther\t0\t0\t1\t0\t" + face_ + "\n"},
      {"no stamp line", "Other\t0\t0\t1\t0\t" + face_ + "\n"},
  };
  // Each case overwrites the whole file. "Other" is well formed in every case, so the miss shows
  // that one damaged line, or a missing stamp line, discards the entire file and not just that
  // line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path_, std::ios::trunc) << c.text;
    EXPECT_FALSE(TFontFileCache(path_, "s").Find("Other", false, false, true));
  }

  TFontFileCache cache(path_, "s");
  // A tab in the family and a newline in the file name would break the file's tab- and
  // line-separated layout, so neither answer may come back on reread.
  cache.Store("Tab\tFamily", false, false, true, TFontFile{face_, 0});
  cache.Store("Face", false, false, true, TFontFile{dir_ + "/line\nend.ttf", 0});
  TFontFileCache again(path_, "s");
  EXPECT_FALSE(again.Find("Tab\tFamily", false, false, true));
  EXPECT_FALSE(again.Find("Face", false, false, true));
}

TEST_F(FontFileCacheTest, MeasuresAreKeptBesideTheAnswersUnderTheSameStamp) {
  {
    TFontFileCache cache(path_, "s");
    cache.Store("Face", false, false, true, TFontFile{face_, 0});
    // Measures are string keys with integer values, kept in the same file and under the same stamp
    // as the family answers.
    cache.StoreMeasure("height Face 13 8", 25);
    cache.StoreMeasure("height Face 13\t8", 26);  // a key the file cannot hold
  }
  TFontFileCache same(path_, "s");
  EXPECT_EQ(same.FindMeasure("height Face 13 8"), 25);
  // Only the exact key matches; changing its last number misses.
  EXPECT_FALSE(same.FindMeasure("height Face 13 6"));
  EXPECT_FALSE(same.FindMeasure("height Face 13\t8"));
  EXPECT_TRUE(same.Find("Face", false, false, true));  // the answers read past the measures
  // Stamp "t" differs from "s", so the measures are hidden along with the answers.
  EXPECT_FALSE(TFontFileCache(path_, "t").FindMeasure("height Face 13 8"));
}

TEST_F(FontFileCacheTest, TheStampFollowsFontFoldersAndLocale) {
  // The per-user data folder is pointed into the temp dir, and the locale is fixed so that only
  // the changes made below can move the stamp.
  EnvGuard data("XDG_DATA_HOME", dir_ + "/data");
  EnvGuard lang("LANG", "C.UTF-8");
  fs::create_directories(dir_ + "/data/fonts/family");
  const std::string before = TFontFileCache::CurrentStamp();
  // Two calls with nothing changed must agree, so the stamp cannot carry a clock reading or any
  // random part.
  EXPECT_EQ(TFontFileCache::CurrentStamp(), before);

  // A face added two folders down changes the time of its folder.
  std::ofstream(dir_ + "/data/fonts/family/New.ttf") << "x";
  // The folder's time is pushed 5 seconds ahead. The stamp then differs even if adding the file
  // left the folder's time within the same tick as before.
  fs::last_write_time(dir_ + "/data/fonts/family", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  const std::string added = TFontFileCache::CurrentStamp();
  EXPECT_NE(added, before);

  // Only the locale changes here; the folders are as they were when "added" was taken.
  EnvGuard other("LANG", "de_DE.UTF-8");
  EXPECT_NE(TFontFileCache::CurrentStamp(), added);
}

TEST(FontFileCachePath, UnderTheCacheFolderByProgramName) {
  EnvGuard cache("XDG_CACHE_HOME", "/x/cache");
  // program_invocation_short_name is glibc's name of the running binary, so the path is the cache
  // home, then the program name, then font-files.
  EXPECT_EQ(TFontFileCache::DefaultPath(), std::string("/x/cache/") + program_invocation_short_name + "/font-files");
  // A relative XDG_CACHE_HOME is ignored, and the path falls back to HOME/.cache.
  EnvGuard relative("XDG_CACHE_HOME", "relative");
  EnvGuard home("HOME", "/home/u");
  EXPECT_EQ(TFontFileCache::DefaultPath(), std::string("/home/u/.cache/") + program_invocation_short_name + "/font-files");
}
