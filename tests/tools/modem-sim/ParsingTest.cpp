// What the modem accepts from the wire and from its command line.
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "tools/modem-sim/ModemOptions.h"
#include "tools/modem-sim/SimErrors.h"
#include "tools/modem-sim/TftpRequest.h"

namespace modemsim {
namespace {

using test::Bytes;
using test::WriteRequest;

TEST(TftpRequest, ParsesTheWizardsRequestAndItsOption) {
  // The option is given as "BLKSIZE" but found as "blksize", so option lookup ignores case; the
  // unasked "timeout" gives nullopt.
  auto r = TftpRequest::Parse(WriteRequest("VIDorud.bin", {{"BLKSIZE", "1024"}, {"tsize", "0"}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Opcode, 2);
  EXPECT_EQ(r->FileName, "VIDorud.bin");
  EXPECT_EQ(r->Mode, "octet");
  EXPECT_EQ(r->Option("blksize"), "1024");
  EXPECT_EQ(r->Option("timeout"), std::nullopt);
  EXPECT_TRUE(r->FileNameIsPlain());
}

TEST(TftpRequest, MalformedRequestsAreRejected) {
  // Each case fails parsing for a different reason: empty, opcode only, missing terminators, or an
  // opcode that is not a request.
  const Bytes cases[] = {
      {},
      {0, 2},
      {0, 2, 'a'},               // name without its zero
      {0, 2, 'a', 0, 'o', 'c'},  // mode without its zero
      {0, 3, 'a', 0, 'o', 0},    // not a request
  };
  for (const Bytes& c : cases) EXPECT_FALSE(TftpRequest::Parse(c)) << c.size() << " bytes";
  // A trailing option without its value is dropped, not fatal.
  Bytes tail = WriteRequest("f", {{"blksize", "1024"}});
  // Adds a lone "x" option with no value after it.
  tail.insert(tail.end(), {'x', 0});
  auto r = TftpRequest::Parse(tail);
  ASSERT_TRUE(r);
  // Only the blksize pair survives; the incomplete trailing option is dropped.
  EXPECT_EQ(r->Options.size(), 1u);
}

TEST(TftpRequest, OnlyPlainNamesMayBeStored) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"VIDorud.bin", true},
      {"image-2.bin", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../etc/passwd", false},
      {"/etc/passwd", false},
      {"a/b", false},
      {"a\\b", false},
      {"x..y", false},
      {std::string("a\x01", 2), false},
      {std::string(256, 'a'), false},
  };
  for (const Case& c : cases) {
    TftpRequest r;
    r.FileName = c.name;
    EXPECT_EQ(r.FileNameIsPlain(), c.plain) << c.name;
  }
}

TEST(ModemOptions, ParsesEveryOption) {
  ModemOptions o = ModemOptions::Parse({"--address",
                                        "127.0.0.1",
                                        "--telnet-port",
                                        "2323",
                                        "--tftp-port",
                                        "0",
                                        "--greeting",
                                        "wrong-modem",
                                        "--split-greeting",
                                        "--split-delay",
                                        "50",
                                        "--store",
                                        "/tmp",
                                        "--tftp-fault",
                                        "error=8:No options here: sorry",
                                        "--once",
                                        "--ready-file",
                                        "r",
                                        "--port-file",
                                        "p"});
  // The address is compared in network byte order, as HToNL produces it.
  EXPECT_EQ(o.Address, fw::net::HToNL(0x7F000001));
  EXPECT_EQ(o.TelnetPort, 2323);
  EXPECT_EQ(o.TftpPort, 0);
  EXPECT_EQ(o.Greeting, GreetingKind::WrongModem);
  EXPECT_TRUE(o.SplitGreeting);
  EXPECT_EQ(o.SplitDelayMs, 50);
  EXPECT_EQ(o.Store, "/tmp");
  EXPECT_EQ(o.Fault.Kind, TftpFaultKind::Error);
  EXPECT_EQ(o.Fault.Code, 8);
  // The error text is split at the first colon only, so later colons stay in the text.
  EXPECT_EQ(o.Fault.Text, "No options here: sorry");
  EXPECT_TRUE(o.Once);
  EXPECT_EQ(o.ReadyFile, "r");
  EXPECT_EQ(o.PortFile, "p");
}

TEST(ModemOptions, FaultsParse) {
  struct Case {
    const char* text;
    TftpFaultKind kind;
    uint32_t blocks;
  } cases[] = {{"none", TftpFaultKind::None, 0},
               {"timeout", TftpFaultKind::Timeout, 0},
               {"silent-after=3", TftpFaultKind::SilentAfter, 3},
               {"error-after=0", TftpFaultKind::ErrorAfter, 0},
               {"no-options", TftpFaultKind::NoOptions, 0}};
  for (const Case& c : cases) {
    auto f = TftpFault::Parse(c.text);
    ASSERT_TRUE(f) << c.text;
    EXPECT_EQ(f->Kind, c.kind) << c.text;
    EXPECT_EQ(f->Blocks, c.blocks) << c.text;
  }
  // A colon followed by nothing gives a valid fault with empty text.
  auto empty_text = TftpFault::Parse("error=0:");
  ASSERT_TRUE(empty_text);
  EXPECT_EQ(empty_text->Text, "");
}

TEST(ModemOptions, BadInputIsAUsageError) {
  // Each case must throw EUsageError. It covers an unknown flag, a missing value, a port above
  // 65535, a negative or non-numeric port, a host name, the broadcast address, an unknown
  // greeting, error without ":text", a code above 16 bits, a negative or empty block count, an
  // empty store and a negative delay.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--telnet-port"},
      {"--telnet-port", "65536"},
      {"--tftp-port", "-1"},
      {"--tftp-port", "12x"},
      {"--address", "localhost"},
      {"--address", "255.255.255.255"},
      {"--greeting", "friendly"},
      {"--tftp-fault", "error=8"},
      {"--tftp-fault", "error=70000:x"},
      {"--tftp-fault", "silent-after=-1"},
      {"--tftp-fault", "silent-after="},
      {"--store", ""},
      {"--split-delay", "-5"},
  };
  for (const auto& args : cases) EXPECT_THROW(ModemOptions::Parse(args), EUsageError) << args[0];
}

}  // namespace
}  // namespace modemsim
