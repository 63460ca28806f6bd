// The Telnet parser as golden transcripts: input blocks in the notation of
// TranscriptSink.h and the events they must give. Every case is replayed cut
// at every byte boundary and byte by byte; the events must stay the same
// (data runs may only be cut differently).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TranscriptSink.h"
#include "telnet/core/TelnetParser.h"

using namespace tn;
using namespace tn::test;

namespace {

// One golden case: a name for SCOPED_TRACE, the input in the notation, and the expected event
// lines in order.
struct Transcript {
  const char* name;
  std::string input;
  std::vector<std::string> events;
};

std::string Repeat(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

// IAC SB 24, 1100 data bytes, IAC SE, then "ok": 1104 bytes to keep, 1023 kept.
Transcript LongSubOption() {
  // Bytes to keep: IAC SB 24 (3), the 1100 x and the closing IAC (1), 1104 in all, against 1023
  // kept; the SE is not kept.
  Transcript t{
      "suboption_longer_than_buffer", "{IAC}{SB}{24}" + Repeat('x', 1100) + "{IAC}{SE}ok", {}};
  // One error per byte over the limit: 1104 - 1023 = 81.
  for (int i = 0; i < 1104 - 1023; ++i)
    t.events.push_back("Error 191 SubOption string too long. Truncated.");
  // The 1023 kept bytes: the 3 header bytes, 1019 x and the IAC.
  t.events.push_back("SubOption \\xff\\xfa\\x18" + Repeat('x', 1019) + "\\xff");
  t.events.push_back("DataIn ok");
  return t;
}

// Exactly 1023 bytes kept: no error.
Transcript FullSubOption() {
  // 3 + 1019 + 1 = 1023 bytes, exactly the limit, so no error comes.
  Transcript t{"suboption_exactly_full", "{IAC}{SB}{24}" + Repeat('y', 1019) + "{IAC}{SE}", {}};
  t.events.push_back("SubOption \\xff\\xfa\\x18" + Repeat('y', 1019) + "\\xff");
  return t;
}

std::vector<Transcript> Transcripts() {
  return {
      {"plain_text", "Welcome to Hollin\r\n", {"DataIn Welcome to Hollin\\x0d\\x0a"}},
      {"option_between_data", "abc{IAC}{DO}{1}def", {"DataIn abc", "Do 1", "DataIn def"}},
      {"all_four_verbs",
       "{IAC}{WILL}{3}{IAC}{WONT}{1}{IAC}{DO}{24}{IAC}{DONT}{31}",
       {"Will 3", "Wont 1", "Do 24", "Dont 31"}},
      {"escaped_iac_in_data", "a{IAC}{IAC}b", {"DataIn a", "DataIn \\xff", "DataIn b"}},
      {"iac_at_block_end_then_will",
       "abc{IAC}|{WILL}{3}def",
       {"DataIn abc", "Will 3", "DataIn def"}},
      {"verb_at_block_end", "{IAC}{DO}|{1}", {"Do 1"}},
      {"nop_is_a_command", "{IAC}{NOP}", {"Command 241"}},
      {"one_byte_commands",
       "{IAC}{0}{IAC}{SE}{IAC}{249}x{IAC}{244}",
       {"Command 0", "Command 240", "Command 249", "DataIn x", "Command 244"}},
      {"suboption_then_data",
       "{IAC}{SB}{24}{1}{IAC}{SE}after",
       {"SubOption \\xff\\xfa\\x18\\x01\\xff", "DataIn after"}},
      {"suboption_doubled_iac_stays",
       "{IAC}{SB}{24}{IAC}{IAC}{IAC}{SE}",
       {"SubOption \\xff\\xfa\\x18\\xff\\xff\\xff"}},
      {"bare_se_ends_suboption",
       "{IAC}{SB}{31}{0}{80}{SE}z",
       {"SubOption \\xff\\xfa\\x1f\\x00P", "DataIn z"}},
      {"empty_suboption", "{IAC}{SB}{24}{SE}", {"SubOption \\xff\\xfa\\x18"}},
      {"se_as_option_byte", "{IAC}{SB}{SE}{7}{SE}", {"SubOption \\xff\\xfa\\xf0\\x07"}},
      {"nul_bytes_are_data", "a{0}b{0}", {"DataIn a\\x00b\\x00"}},
      {"greeting_with_sequences_around",
       "{IAC}{DO}{24}{IAC}{DO}{32}Welcome B07\r\n{IAC}{WILL}{1}",
       {"Do 24", "Do 32", "DataIn Welcome B07\\x0d\\x0a", "Will 1"}},
      {"nothing", "", {}},
      {"lone_iac_waits", "data{IAC}", {"DataIn data"}},
      FullSubOption(),
      LongSubOption(),
  };
}

std::vector<std::string> ParseBlocks(const std::vector<std::string>& blocks,
                                     bool transparent = false) {
  TTranscriptSink sink;
  // A fresh sink and parser for each call, so no state carries over between replays.
  TTelnetParser parser(sink);
  parser.SetTransparent(transparent);
  for (const std::string& block : blocks) {
    std::vector<uint8_t> bytes(block.begin(), block.end());
    bytes.push_back(0xEE);  // the spare byte; must come back unchanged
    // Parse is told only the block's length; the vector holds one byte more.
    parser.Parse(bytes.data(), block.size());
    EXPECT_EQ(bytes.back(), 0xEE);
  }
  return sink.Events;
}

std::string Concat(const std::vector<std::string>& blocks) {
  std::string all;
  for (const auto& b : blocks) all += b;
  return all;
}

TEST(TelnetParser, GoldenTranscripts) {
  for (const Transcript& t : Transcripts()) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(ParseBlocks(Blocks(t.input)), t.events);
  }
}

TEST(TelnetParser, SameEventsAtEveryBlockBoundary) {
  for (const Transcript& t : Transcripts()) {
    SCOPED_TRACE(t.name);
    std::string all = Concat(Blocks(t.input));
    // Expected and actual both go through JoinData, since a cut may split one data run into two
    // DataIn lines.
    std::vector<std::string> expected = JoinData(t.events);
    // The cut runs from 0 to the full size inclusive, so an empty first or an empty second block
    // is tried too.
    for (size_t cut = 0; cut <= all.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      ASSERT_EQ(JoinData(ParseBlocks({all.substr(0, cut), all.substr(cut)})), expected);
    }
    std::vector<std::string> bytes;
    // Each byte becomes its own block.
    for (char c : all) bytes.emplace_back(1, c);
    EXPECT_EQ(JoinData(ParseBlocks(bytes)), expected) << "byte by byte";
  }
}

TEST(TelnetParser, TransparentPassesSequencesUnchanged) {
  std::vector<std::string> blocks = Blocks("abc{IAC}{DO}{1}|{IAC}{IAC}x");
  // In transparent mode IAC sequences, IAC IAC included, come through as data unchanged, one
  // DataIn line per block.
  EXPECT_EQ(ParseBlocks(blocks, true),
            (std::vector<std::string>{"DataIn abc\\xff\\xfd\\x01", "DataIn \\xff\\xffx"}));
}

TEST(TelnetParser, TransparentResetsAHalfSequence) {
  TTranscriptSink sink;
  TTelnetParser parser(sink);
  // The trailing 0 is a spare byte past the length given to Parse.
  uint8_t half[] = {'a', 255, 253, 0};
  parser.Parse(half, 3);
  // After "a", IAC and DO the parser waits for the option byte: state 2.
  EXPECT_EQ(parser.CommandState(), 2);
  // Switching to transparent drops the half sequence, so the state is 0 and the 1 that would have
  // been the option arrives as data with "b".
  parser.SetTransparent(true);
  uint8_t more[] = {1, 'b', 0};
  parser.Parse(more, 2);
  EXPECT_EQ(parser.CommandState(), 0);
  parser.SetTransparent(false);
  uint8_t plain[] = {'c', 0};
  parser.Parse(plain, 1);
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"DataIn a", "DataIn \\x01b", "DataIn c"}));
}

}  // namespace
