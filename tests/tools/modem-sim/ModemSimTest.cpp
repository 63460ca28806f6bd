// The modem-sim program on loopback, seen by raw clients written here.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimHarness.h"
#include "tools/modem-sim/Greeting.h"
#include "tools/modem-sim/TftpPacket.h"

namespace modemsim {
namespace {

using namespace test;

// The fixed bytes every greeting kind that speaks must begin with; the banner follows them.
const std::string kOptionRequests = "\xFF\xFD\x18\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x1F";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What the wizard decides from a greeting: both marks, the welcome only, or neither.
struct GreetingCase {
  // Passed as the --greeting value and used as the printed test name.
  const char* kind;
  bool welcome;
  bool current_firmware;
  friend void PrintTo(const GreetingCase& c, std::ostream* os) { *os << c.kind; }
};

class Greetings : public testing::TestWithParam<GreetingCase> {};

TEST_P(Greetings, OptionRequestsThenTheBanner) {
  const GreetingCase& c = GetParam();
  RunningSim sim({"--greeting", c.kind});
  std::string text = ReadGreeting(sim.TelnetPort(), 500);
  EXPECT_EQ(text.substr(0, kOptionRequests.size()), kOptionRequests);
  EXPECT_LT(text.size(), 2048u);  // the wizard's one receive holds all of it
  EXPECT_EQ(Has(text, "Welcome to Hollin"), c.welcome) << text;
  EXPECT_EQ(Has(text, "B07"), c.current_firmware) << text;
  EXPECT_TRUE(Has(text, "login: ") || Has(text, "Username: ")) << text;
}

// Hyphens are removed from the generated names because gtest accepts only letters, digits and
// underscores there, so "up-to-date" becomes "uptodate".
INSTANTIATE_TEST_SUITE_P(Kinds, Greetings,
                         testing::Values(GreetingCase{"up-to-date", true, true},
                                         GreetingCase{"upgrade-due", true, false},
                                         GreetingCase{"wrong-modem", false, true}),
                         [](const auto& info) {
                           std::string name = info.param.kind;
                           std::erase(name, '-');
                           return name;
                         });

TEST(ModemSimTelnet, SilentModemSendsNothingAndKeepsTheConnection) {
  RunningSim sim({"--greeting", "silent"});
  // Connecting works but nothing arrives within 500 ms, so ReadGreeting returns an empty string.
  EXPECT_EQ(ReadGreeting(sim.TelnetPort(), 500), "");
}

TEST(ModemSimTelnet, RefuseHasNoListenerButStillServesTftp) {
  // The port is chosen here rather than left to the system, because with refuse the port file
  // names no Telnet port for the test to read back.
  uint16_t port = FreeTcpPort();
  RunningSim sim({"--greeting", "refuse", "--telnet-port", std::to_string(port)});
  EXPECT_EQ(ConnectCode(port), fw::net::WSAECONNREFUSED);
  EXPECT_EQ(sim.TelnetPort(), 0);  // the port file names no Telnet port
  UdpPeer peer;
  peer.SendTo(sim.TftpPort(), WriteRequest("f.bin"));
  EXPECT_TRUE(peer.Receive(2000));
}

TEST(ModemSimTelnet, SplitGreetingComesInTwoRunsAroundAnOptionSequence) {
  RunningSim sim({"--greeting", "up-to-date", "--split-greeting"});
  // Early: only the first part.
  std::string first = ReadGreeting(sim.TelnetPort(), 150);
  EXPECT_TRUE(Has(first, "Welcome to Hollin")) << first;
  EXPECT_FALSE(Has(first, "B07")) << first;
  // Later: all of it, with a subnegotiation between the two data runs.
  std::string whole = ReadGreeting(sim.TelnetPort(), 800);
  // Each find gives npos when its text is missing, so only sb is asserted; a missing welcome or
  // tag makes one of the ordering checks below fail.
  size_t welcome = whole.find("Welcome to Hollin"), sb = whole.find("\xFF\xFA\x18\x01\xFF\xF0"),
         tag = whole.find("B07");
  ASSERT_NE(sb, std::string::npos) << whole;
  EXPECT_LT(welcome, sb);
  EXPECT_LT(sb, tag);
}

TEST(ModemSimTftp, AnswersFromAFreshPortAndStoresTheWholeFile) {
  RunningSim sim({});
  UdpPeer peer;
  // 2500 bytes with blksize 1024 make three blocks of 1024, 1024 and 452 bytes; the short last
  // block ends the transfer.
  Bytes content = RandomBytes(2500, 1);
  peer.SendTo(sim.TftpPort(), WriteRequest("VIDorud.bin", {{"blksize", "1024"}}));
  auto oack = peer.Receive(2000);
  ASSERT_TRUE(oack);
  EXPECT_EQ(oack->Data, TftpPacket::OptionAck("blksize", "1024"));
  // The answer comes from a new transfer port, not the listening one, and all data goes there.
  EXPECT_NE(oack->Port, sim.TftpPort());
  for (uint16_t block = 1; block <= 3; ++block) {
    // For block 3: at = 2048 and n = min(1024, 2500 - 2048) = 452.
    size_t at = (block - 1) * 1024u, n = std::min<size_t>(1024, content.size() - at);
    peer.SendTo(oack->Port,
                DataPacket(block, Bytes(content.begin() + at, content.begin() + at + n)));
    if (block == 2) {
      // A packet from a stranger on the transfer port gets ERROR 5 and changes nothing.
      UdpPeer stranger;
      // The stranger's packet is sent before the peer reads block 2's ACK, so the ACK must come
      // through unchanged afterwards.
      stranger.SendTo(oack->Port, DataPacket(3, Bytes(1, 0)));
      auto error = stranger.Receive(2000);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->Data, TftpPacket::Error(5, "Unknown transfer ID."));
    }
    auto ack = peer.Receive(2000);
    ASSERT_TRUE(ack) << block;
    EXPECT_EQ(ack->Data, TftpPacket::Ack(block));
    if (block == 2) {
      // Not published before the last block.
      EXPECT_FALSE(std::filesystem::exists(sim.StoredFile("VIDorud.bin")));
    }
  }
  EXPECT_EQ(ReadFileBytes(sim.StoredFile("VIDorud.bin")), content);
  // The temporary file is gone once the final block is in.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sim.Store()), {}), 1);
}

TEST(ModemSimTftp, RetransmitsItsAnswerWhenNoDataComes) {
  RunningSim sim({});
  UdpPeer peer;
  // The request twice, as a client does whose first answer got lost: still
  // one transfer, whose answer comes again about 1 s later from the same port.
  peer.SendTo(sim.TftpPort(), WriteRequest("VIDorud.bin"));
  peer.SendTo(sim.TftpPort(), WriteRequest("VIDorud.bin"));
  // Only one answer is expected for the two requests; each later receive must be a resend with
  // identical bytes from the same transfer port.
  auto first = peer.Receive(2000);
  ASSERT_TRUE(first);
  for (int i = 0; i < 2; ++i) {
    auto again = peer.Receive(2000);
    ASSERT_TRUE(again) << i;
    EXPECT_EQ(again->Data, first->Data);
    EXPECT_EQ(again->Port, first->Port);
  }
}

// How the modem answers a request, by fault and by request.
struct Answer {
  const char* name;
  std::vector<std::string> args;
  Bytes request;
  std::optional<Bytes> answer;  // nullopt: no answer at all
  friend void PrintTo(const Answer& c, std::ostream* os) { *os << c.name; }
};

class TftpAnswers : public testing::TestWithParam<Answer> {};

TEST_P(TftpAnswers, FirstAnswer) {
  const Answer& c = GetParam();
  RunningSim sim(c.args);
  UdpPeer peer;
  peer.SendTo(sim.TftpPort(), c.request);
  // When no answer is expected the wait is shorter, 1500 ms, to keep the silent cases quick.
  auto got = peer.Receive(c.answer ? 2000 : 1500);
  if (!c.answer) {
    EXPECT_FALSE(got) << sim.Log();
    return;
  }
  ASSERT_TRUE(got) << sim.Log();
  EXPECT_EQ(got->Data, *c.answer);
  // A refusal is also sent from a transfer port rather than from the listening port.
  EXPECT_NE(got->Port, sim.TftpPort());
  // A refused request leaves not even a temporary file.
  if (TftpPacket::Opcode(*c.answer) == static_cast<uint16_t>(TftpOpcode::Error)) {
    EXPECT_TRUE(std::filesystem::is_empty(sim.Store()));
  }
}

// A write request with blksize 1024, reused by several cases below.
const Bytes kWizardRequest = WriteRequest("VIDorud.bin", {{"blksize", "1024"}});

// blksize 7 is outside the accepted range and is dropped, which gives a plain ACK 0. Opcode 1 is a
// read request, which gets an access violation. Malformed lacks the zero after the name. StrayData
// is a DATA packet sent to the listening port and gets no answer at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TftpAnswers,
    testing::Values(
        Answer{"Default", {}, kWizardRequest, TftpPacket::OptionAck("blksize", "1024")},
        Answer{"NoOptions", {"--tftp-fault", "no-options"}, kWizardRequest, TftpPacket::Ack(0)},
        Answer{"ErrorFault",
               {"--tftp-fault", "error=8:Option negotiation failed."},
               kWizardRequest,
               TftpPacket::Error(8, "Option negotiation failed.")},
        Answer{"ErrorFaultWithColonInText",
               {"--tftp-fault", "error=0:busy: later"},
               kWizardRequest,
               TftpPacket::Error(0, "busy: later")},
        Answer{"TimeoutFault", {"--tftp-fault", "timeout"}, kWizardRequest, std::nullopt},
        Answer{"BlksizeOutOfRangeIsIgnored",
               {},
               WriteRequest("f", {{"blksize", "7"}}),
               TftpPacket::Ack(0)},
        Answer{"ReadRequest",
               {},
               WriteRequest("VIDorud.bin", {}, 1),
               TftpPacket::Error(2, "Access violation.")},
        Answer{"ParentPath",
               {},
               WriteRequest("../VIDorud.bin"),
               TftpPacket::Error(2, "Access violation.")},
        Answer{"AbsolutePath",
               {},
               WriteRequest("/tmp/VIDorud.bin"),
               TftpPacket::Error(2, "Access violation.")},
        Answer{"NetasciiMode",
               {},
               WriteRequest("f", {}, 2, "netascii"),
               TftpPacket::Error(4, "Illegal TFTP operation.")},
        Answer{"Malformed", {}, Bytes{0, 2, 'f'}, TftpPacket::Error(4, "Illegal TFTP operation.")},
        Answer{"StrayData", {}, DataPacket(1, Bytes(4)), std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Faults after some blocks: the client sees the fault, the store stays empty.
TEST(ModemSimTftp, FaultsAfterBlocksStoreNothing) {
  // Block 2 carries only 10 bytes, so it would be the last block; the fault must stop the transfer
  // before it completes.
  struct Case {
    const char* fault;
    std::optional<Bytes> answer_to_block_2;
  } cases[] = {{"error-after=1", TftpPacket::Error(3, "Disk full or allocation exceeded.")},
               {"silent-after=1", std::nullopt}};
  for (const Case& c : cases) {
    RunningSim sim({"--tftp-fault", c.fault});
    UdpPeer peer;
    peer.SendTo(sim.TftpPort(), kWizardRequest);
    auto oack = peer.Receive(2000);
    ASSERT_TRUE(oack) << c.fault;
    peer.SendTo(oack->Port, DataPacket(1, Bytes(1024, 1)));
    auto ack = peer.Receive(2000);
    ASSERT_TRUE(ack) << c.fault;
    EXPECT_EQ(ack->Data, TftpPacket::Ack(1));
    peer.SendTo(oack->Port, DataPacket(2, Bytes(10, 2)));
    auto answer = peer.Receive(c.answer_to_block_2 ? 2000 : 1500);
    EXPECT_EQ(answer.has_value(), c.answer_to_block_2.has_value()) << c.fault;
    if (answer && c.answer_to_block_2) {
      EXPECT_EQ(answer->Data, *c.answer_to_block_2);
    }
    // Stopping the modem mid-transfer leaves no partial file behind.
    sim.Process().Terminate();
    // Expecting 0 shows that the modem handles SIGTERM and exits on its own; dying from the signal
    // would report 128 + 15 = 143.
    EXPECT_EQ(sim.Process().Wait(5000), 0);
    EXPECT_TRUE(std::filesystem::is_empty(sim.Store())) << c.fault;
  }
}

TEST(ModemSimProgram, BadCommandLineExitsWithTwo) {
  // "chatty" is not a greeting kind, and --tftp-port has no value; both must give usage exit code
  // 2.
  for (std::vector<std::string> args : {std::vector<std::string>{"--greeting", "chatty"},
                                        std::vector<std::string>{"--tftp-port"}}) {
    args.insert(args.begin(), MODEM_SIM_PATH);
    // args[1] names the first option after the program path, which identifies the failing case.
    EXPECT_EQ(RunProgram(args, 5000), 2) << args[1];
  }
}

}  // namespace
}  // namespace modemsim
