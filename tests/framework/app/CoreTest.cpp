// Runtime helpers: formatting, integer conversion with the runtime's
// messages, streams and component ownership.
#include <gtest/gtest.h>

#include "framework/core/Component.h"
#include "framework/core/Exception.h"
#include "framework/core/Stream.h"
#include "framework/core/SysUtils.h"

using namespace fw;

namespace {

// Each case pairs a format string and its arguments with the exact text expected; the last two
// expect EConvertError when an argument does not fit its specifier or an argument is missing.
TEST(Format, Specifiers) {
  EXPECT_EQ(Format("Socket Error # %d\r\n%s", {10060, "Connection timed out."}),
            "Socket Error # 10060\r\nConnection timed out.");
  EXPECT_EQ(Format("Unrecognized extension block: %.2x", {2}), "Unrecognized extension block: 02");
  // Worked: %5d pads 42 to "   42", %-4s pads "ab" on the right to "ab  ", %X turns 255 into "FF",
  // and %% gives one percent sign.
  EXPECT_EQ(Format("%5d|%-4s|%X|%%", {42, "ab", 255u}), "   42|ab  |FF|%");
  EXPECT_EQ(Format("%d", {-7}), "-7");
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(StrToInt, AcceptsWhatTheRuntimeAcceptsAndNamesTheTextOtherwise) {
  EXPECT_EQ(StrToInt("69"), 69);
  EXPECT_EQ(StrToInt("  -12"), -12);
  // A leading "$" and a leading "0x" both read as hexadecimal: "$FF" is 255 and "0x10" is 16.
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  // Each text must fail: empty, letters, a trailing letter, one past the largest int, a trailing
  // space (leading spaces pass, see above) and a lone sign; the message quotes the text exactly as
  // given.
  for (const char* bad : {"", "abc", "12a", "2147483648", "1 ", "-"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
    }
  }
}

TEST(Streams, MemoryStreamReadsWritesAndFailsShortReads) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  s.SetPosition(2);
  char b[3];
  s.ReadBuffer(b, 3);
  EXPECT_EQ(std::string(b, 3), "cde");
  // The first read left the position at 5, so one byte remains and a read of 3 must throw rather
  // than return a short count.
  try {
    s.ReadBuffer(b, 3);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(Streams, FileStreamOpenFailureNamesTheFile) {
  try {
    TFileStream f("/nonexistent-dir/x.bin", fmOpenRead);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    // rfind at position 0 checks only that the message starts with this text; anything after it is
    // not compared.
    EXPECT_EQ(e.Message().rfind("Cannot open file \"/nonexistent-dir/x.bin\".", 0), 0u);
  }
}

// Writes its Loaded call and its destruction into a log shared by every probe, so the test can
// check the order across owners.
struct Probe : TComponent {
  Probe(TComponent* owner, std::vector<std::string>* log, std::string name) : TComponent(owner), log_(log) {
    SetName(std::move(name));
  }
  ~Probe() override { log_->push_back("~" + Name()); }
  void Loaded() override { log_->push_back("Loaded " + Name()); }
  std::vector<std::string>* log_;
};

// The owner's own destructor body runs first, then its children go, last
// created first.
TEST(Component, OwnerDestroysChildrenAndLoadedRunsOwnerFirst) {
  std::vector<std::string> log;
  auto* root = new Probe(nullptr, &log, "root");
  auto* a = Create<Probe>(root, &log, "a");
  Create<Probe>(root, &log, "b");
  Create<Probe>(a, &log, "a1");
  // BeginLoading on the root marks its descendants as loading too, as the check on a shows;
  // EndLoading then calls Loaded depth first, owner before children in creation order: root, a,
  // a1, b.
  root->BeginLoading();
  EXPECT_TRUE(a->IsLoading());
  root->EndLoading();
  EXPECT_FALSE(a->IsLoading());
  EXPECT_EQ(root->FindComponent("b")->Name(), "b");
  delete root;
  EXPECT_EQ(log, (std::vector<std::string>{"Loaded root", "Loaded a", "Loaded a1", "Loaded b", "~root", "~b",
                                           "~a", "~a1"}));
}

}  // namespace
