// The TFTP receiving core, driven without a network: datagrams in, answers out.
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "framework/core/Exception.h"
#include "tools/modem-sim/TftpPacket.h"
#include "tools/modem-sim/TftpWriteSession.h"

namespace modemsim {
namespace {

using test::DataPacket;

// Stands in for the store: collects every byte passed to OnBlock and counts OnComplete calls.
struct Recorder {
  Bytes stored;
  int completions = 0;
  void Attach(TftpWriteSession& s) {
    s.OnBlock = [this](const uint8_t* d, size_t n) { stored.insert(stored.end(), d, d + n); };
    s.OnComplete = [this] { ++completions; };
  }
};

Bytes Payload(size_t n, uint8_t fill) {
  return Bytes(n, fill);
}

TEST(TftpWriteSession, LockStepWithDuplicatesAndDally) {
  // Blksize 8 with the options flag set, so Start must answer with an OACK naming blksize 8.
  TftpWriteSession s(8, true, {});
  Recorder r;
  r.Attach(s);
  EXPECT_EQ(s.Start(), TftpPacket::OptionAck("blksize", "8"));
  // Each row: the DATA sent and the answer expected.
  struct Step {
    uint16_t block;
    size_t size;
    Bytes answer;
  } steps[] = {
      {0, 8, {}},                  // block 0 before any data: nothing
      {1, 8, TftpPacket::Ack(1)},  //
      {1, 8, TftpPacket::Ack(1)},  // duplicate: ACK again, not stored
      {3, 8, {}},                  // ahead of the window: ignored
      {2, 8, TftpPacket::Ack(2)},  //
      {3, 5, TftpPacket::Ack(3)},  // short block: the end
      {3, 5, TftpPacket::Ack(3)},  // our last ACK was lost: again
      {2, 8, {}},                  // older than the last: nothing
  };
  for (const Step& step : steps)
    EXPECT_EQ(s.Receive(DataPacket(step.block, Payload(step.size, uint8_t(step.block)))),
              step.answer)
        << "block " << step.block;
  // Only the first copy of each accepted block is stored: 8 + 8 + 5 = 21 bytes.
  Bytes expected = Payload(8, 1);
  for (Bytes part : {Payload(8, 2), Payload(5, 3)})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(r.stored, expected);
  EXPECT_EQ(r.completions, 1);
  EXPECT_TRUE(s.Completed());
  EXPECT_EQ(s.State(), TftpSessionState::Dallying);
  // The two repeats counted here are the resent blocks 1 and 3.
  EXPECT_EQ(s.Duplicates(), 2u);
  // A timeout while dallying sends nothing and closes the session.
  EXPECT_TRUE(s.Timeout().empty());
  EXPECT_EQ(s.State(), TftpSessionState::Closed);
}

TEST(TftpWriteSession, BlockNumbersWrapAfter65535) {
  TftpWriteSession s(8, false, {});
  Recorder r;
  r.Attach(s);
  // With the options flag off, Start answers with a plain ACK 0.
  EXPECT_EQ(s.Start(), TftpPacket::Ack(0));
  uint16_t block = 1;
  // block is a uint16_t, so after 65535 it wraps to 0; sending 65537 blocks starting at 1 ends
  // with block 1, and block is 2 after the loop.
  for (uint32_t i = 0; i < 65537; ++i, ++block)
    ASSERT_EQ(s.Receive(DataPacket(block, Payload(8, 7))), TftpPacket::Ack(block)) << i;
  // The block after 65535 is 0; 65537 full blocks have gone by, block 2 now.
  EXPECT_EQ(block, 2);
  EXPECT_EQ(s.Receive(DataPacket(1, Payload(8, 7))),
            TftpPacket::Ack(1));  // duplicate after the wrap
  // An empty block is short and completes the transfer without adding bytes, so 65537 × 8 bytes
  // are stored.
  EXPECT_EQ(s.Receive(DataPacket(2, {})), TftpPacket::Ack(2));
  EXPECT_EQ(r.stored.size(), 65537u * 8);
  EXPECT_EQ(r.completions, 1);
}

TEST(TftpWriteSession, RetransmitsFiveTimesThenGivesUp) {
  TftpWriteSession s(512, true, {});
  Bytes oack = s.Start();
  // Each timeout before the limit resends the same OACK; the next timeout gives up.
  for (int i = 0; i < TftpWriteSession::kMaxRetransmits; ++i) EXPECT_EQ(s.Timeout(), oack);
  EXPECT_TRUE(s.Timeout().empty());
  EXPECT_EQ(s.State(), TftpSessionState::Closed);
  EXPECT_FALSE(s.Completed());
  // A block after that is not stored.
  Recorder r;
  r.Attach(s);
  EXPECT_TRUE(s.Receive(DataPacket(1, Payload(3, 1))).empty());
  EXPECT_TRUE(r.stored.empty());
}

// After kMaxRetransmits timeouts the session still accepts data, because it gives up only on the
// next timeout; a new block restarts the count.
TEST(TftpWriteSession, RetransmissionCountRestartsWithEachBlock) {
  TftpWriteSession s(8, false, {});
  s.Start();
  for (int i = 0; i < TftpWriteSession::kMaxRetransmits; ++i) s.Timeout();
  EXPECT_EQ(s.Receive(DataPacket(1, Payload(8, 1))), TftpPacket::Ack(1));
  for (int i = 0; i < TftpWriteSession::kMaxRetransmits; ++i)
    EXPECT_EQ(s.Timeout(), TftpPacket::Ack(1));
  EXPECT_EQ(s.State(), TftpSessionState::Receiving);
}

// Ways a transfer ends early: what the modem answers and that nothing completes.
struct EarlyEnd {
  const char* name;
  TftpFault fault;
  Bytes datagram;  // sent after block 1 was accepted
  Bytes answer;
  TftpSessionState state;
  friend void PrintTo(const EarlyEnd& c, std::ostream* os) { *os << c.name; }
};

class TftpWriteSessionEnds : public testing::TestWithParam<EarlyEnd> {};

TEST_P(TftpWriteSessionEnds, AnswersAndStoresNothingMore) {
  const EarlyEnd& c = GetParam();
  // With blksize 8, a 9-byte block is too large and gets ERROR 4.
  TftpWriteSession s(8, false, c.fault);
  Recorder r;
  r.Attach(s);
  s.Start();
  // Block 1 is full-size, so the session keeps receiving and the datagram in each case arrives
  // mid-transfer.
  ASSERT_EQ(s.Receive(DataPacket(1, Payload(8, 1))), TftpPacket::Ack(1));
  EXPECT_EQ(s.Receive(c.datagram), c.answer);
  EXPECT_EQ(s.State(), c.state);
  EXPECT_EQ(r.stored.size(), 8u);
  EXPECT_EQ(r.completions, 0);
  EXPECT_FALSE(s.Completed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TftpWriteSessionEnds,
    testing::Values(EarlyEnd{"SilentAfterOne",
                             {TftpFaultKind::SilentAfter, 1, 0, {}},
                             DataPacket(2, Bytes(2)),
                             {},
                             TftpSessionState::Silent},
                    EarlyEnd{"ErrorAfterOne",
                             {TftpFaultKind::ErrorAfter, 1, 0, {}},
                             DataPacket(2, Bytes(2)),
                             TftpPacket::Error(3, "Disk full or allocation exceeded."),
                             TftpSessionState::Closed},
                    EarlyEnd{"BlockLargerThanBlksize",
                             {},
                             DataPacket(2, Bytes(9)),
                             TftpPacket::Error(4, "Illegal TFTP operation."),
                             TftpSessionState::Closed},
                    EarlyEnd{"NotData",
                             {},
                             TftpPacket::Ack(1),
                             TftpPacket::Error(4, "Illegal TFTP operation."),
                             TftpSessionState::Closed},
                    EarlyEnd{"ShortDatagram",
                             {},
                             Bytes{0, 3, 0},
                             TftpPacket::Error(4, "Illegal TFTP operation."),
                             TftpSessionState::Closed},
                    EarlyEnd{"ClientError",
                             {},
                             TftpPacket::Error(0, "user cancelled"),
                             {},
                             TftpSessionState::Closed}),
    [](const testing::TestParamInfo<EarlyEnd>& info) { return info.param.name; });

TEST(TftpWriteSession, StoreFailureIsDiskFullAndNotCompleted) {
  TftpWriteSession s(8, false, {});
  s.Start();
  // OnBlock and OnComplete are set after Start; the single 3-byte block is shorter than 8, so it
  // is the last block and triggers OnComplete.
  s.OnBlock = [](const uint8_t*, size_t) {};
  s.OnComplete = [] { throw fw::Exception("cannot rename"); };
  EXPECT_EQ(s.Receive(DataPacket(1, Payload(3, 1))),
            TftpPacket::Error(3, "Disk full or allocation exceeded."));
  EXPECT_FALSE(s.Completed());
  // The exception's message becomes the session's outcome, and the client sees ERROR 3 instead of
  // the final ACK.
  EXPECT_EQ(s.Outcome(), "cannot rename");
}

}  // namespace
}  // namespace modemsim
