// The packet rules of a write transfer, fed datagrams and time-outs by hand.
// Packets are compared byte for byte.
#include <algorithm>
#include <gtest/gtest.h>

#include "tests/tftp/TftpPackets.h"
#include "tftp/core/TFTPExceptions.h"
#include "tftp/core/TFTPPacket.h"
#include "tftp/core/TFTPWriteTransfer.h"

using namespace tftp;
using namespace tftp::test;
using TBytes = std::vector<uint8_t>;

namespace {

const std::string kServer = "127.0.0.1";
constexpr int kListen = 69;
constexpr int kChild = 40001;

// Byte i is the low 8 bits of i*7 + i/251, so byte 3 is 21 and byte 251 is 222. Because
// (i+256)/251 always exceeds i/251 by 1 or 2, bytes i and i+256 always differ. A slice taken at
// the wrong offset therefore fails the byte comparison.
TBytes Pattern(size_t size) {
  TBytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

// One call of OnSend, kept in call order, so a test can check the destination and bytes of every
// packet the transfer produced.
struct Sent {
  std::string address;
  int port;
  TBytes bytes;
};

class WriteTransferTest : public ::testing::Test {
 protected:
  // Replaces the transfer with a fresh one over a memory copy of the pattern and starts it, which
  // sends the write request through OnSend at once. requested is the blksize asked for, and
  // retries is how many time-outs in a row are tolerated. sent_ and progress_ are not cleared
  // here, so tests that start again clear sent_ themselves before counting.
  void Begin(size_t size, int requested = 1024, int retries = 5, bool broadcast = false,
             const std::string& server = kServer) {
    file_ = Pattern(size);
    stream_ = std::make_unique<fw::TMemoryStream>(file_);
    transfer_ = std::make_unique<TTFTPWriteTransfer>(*stream_, "VIDorud.bin", "octet", requested,
                                                     retries);
    transfer_->OnSend = [this](const std::string& a, int p, const TBytes& b) {
      sent_.push_back({a, p, b});
    };
    transfer_->OnProgress = [this](int n) { progress_.push_back(n); };
    transfer_->Start(server, kListen, broadcast);
  }
  // Hands the bytes to the transfer as if they came from address:port, by default the server's
  // transfer port. It returns what the transfer made of them.
  TDatagramOutcome Feed(const TBytes& packet, int port = kChild,
                        const std::string& address = kServer) {
    return transfer_->Datagram(packet.data(), packet.size(), address, port);
  }
  // The count file bytes starting at offset from, which is the payload a DATA packet for that part
  // of the file must carry.
  TBytes Slice(size_t from, size_t count) {
    return TBytes(file_.begin() + static_cast<long>(from),
                  file_.begin() + static_cast<long>(from + count));
  }
  const Sent& Last() { return sent_.back(); }

  TBytes file_;
  std::unique_ptr<fw::TMemoryStream> stream_;
  std::unique_ptr<TTFTPWriteTransfer> transfer_;
  std::vector<Sent> sent_;
  std::vector<int> progress_;
};

}  // namespace

// The request is opcode 2, the name, a zero, the mode, a zero, "blksize", a zero, the requested
// size as text and a zero. That adds up to 2+11+1+5+1+7+1+4+1 = 33 bytes, sent to the listening
// port.
TEST_F(WriteTransferTest, WizardRequestIsTheExact33Bytes) {
  Begin(10);
  const TBytes expected{0x00, 0x02, 'V', 'I', 'D', 'o', 'r', 'u', 'd', '.', 'b', 'i', 'n', 0x00,
                        'o', 'c', 't', 'e', 't', 0x00, 'b', 'l', 'k', 's', 'i', 'z', 'e', 0x00,
                        '1', '0', '2', '4', 0x00};
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].bytes, expected);
  EXPECT_EQ(sent_[0].bytes.size(), 33u);
  EXPECT_EQ(sent_[0].port, 69);
  // BuildRequest writes the block size as signed decimal text without checking its range, so -5
  // appears as '-', '5'.
  EXPECT_EQ(packet::BuildRequest("f", "netascii", -5),
            (TBytes{0, 2, 'f', 0, 'n', 'e', 't', 'a', 's', 'c', 'i', 'i', 0, 'b', 'l', 'k', 's',
                    'i', 'z', 'e', 0, '-', '5', 0}));
}

// The OACK comes from kChild, not kListen. The transfer takes that port as its partner and answers
// with DATA 1 there instead of acknowledging the OACK. At 1024 bytes a block, 2500 bytes make
// blocks of 1024, 1024 and 452, and ACK 3 ends the transfer.
TEST_F(WriteTransferTest, OackFromNewPortGivesFullBlocksToThatPort) {
  Begin(2500);
  EXPECT_EQ(Feed(Oack({"blksize", "1024"})), TDatagramOutcome::Advanced);
  EXPECT_EQ(Last().port, kChild);
  EXPECT_EQ(Last().bytes, Data(1, Slice(0, 1024)));
  EXPECT_EQ(Feed(Ack(1)), TDatagramOutcome::Advanced);
  EXPECT_EQ(Feed(Ack(2)), TDatagramOutcome::Advanced);
  // Block 3 starts at 2 × 1024 = 2048 and holds the remaining 2500 − 2048 = 452 bytes.
  EXPECT_EQ(Last().bytes, Data(3, Slice(2048, 452)));
  EXPECT_EQ(Feed(Ack(3)), TDatagramOutcome::Finished);
  // One entry per newly sent DATA block, holding its payload length. Resends add nothing, as the
  // time-out test shows.
  EXPECT_EQ(progress_, (std::vector<int>{1024, 1024, 452}));
  EXPECT_EQ(sent_.size(), 4u);  // no ACK of the OACK, nothing after the last ACK
}

// An ACK 0 as the first answer means the options were not taken, so blocks are 512 bytes and 1000
// bytes go as 512 + 488.
TEST_F(WriteTransferTest, AckZeroMeansDefaultBlocks) {
  Begin(1000);
  Feed(Ack(0));
  EXPECT_EQ(Last().bytes, Data(1, Slice(0, 512)));
  Feed(Ack(1));
  EXPECT_EQ(Last().bytes, Data(2, Slice(512, 488)));
  EXPECT_EQ(Feed(Ack(2)), TDatagramOutcome::Finished);
}

// The end is marked by a block shorter than the block size. A 1024-byte file thus needs an empty
// block 2 after a full block 1, and an empty file is a single empty block 1.
TEST_F(WriteTransferTest, ExactMultipleEndsWithEmptyBlockAndEmptyFileIsOneEmptyBlock) {
  Begin(1024);
  Feed(Oack({"blksize", "1024"}));
  Feed(Ack(1));
  EXPECT_EQ(Last().bytes, Data(2, {}));
  EXPECT_EQ(Feed(Ack(2)), TDatagramOutcome::Finished);

  sent_.clear();
  Begin(0);
  Feed(Oack({"blksize", "1024"}));
  EXPECT_EQ(Last().bytes, Data(1, {}));
  EXPECT_EQ(Feed(Ack(1)), TDatagramOutcome::Finished);
}

// After ACK 1 the transfer waits for ACK 2. A repeated ACK 1, an ACK 0, an ACK beyond the block in
// flight and a late OACK are all dropped without any resend.
TEST_F(WriteTransferTest, DuplicateAckOfEarlierBlockSendsNothing) {
  Begin(5000);
  Feed(Oack({"blksize", "1024"}));
  Feed(Ack(1));
  size_t count = sent_.size();
  EXPECT_EQ(Feed(Ack(1)), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Ack(0)), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Ack(7)), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Oack({"blksize", "512"})), TDatagramOutcome::Ignored);
  EXPECT_EQ(sent_.size(), count);
  // Two entries: DATA 1 sent after the OACK and DATA 2 sent after ACK 1.
  EXPECT_EQ(progress_.size(), 2u);
}

// Each Timeout resends the last packet unchanged to the place it last went: the request to
// kListen, and block 1 to kChild. The one time-out before the OACK does not use up block 1's two
// retries, so the count restarts when a new packet goes out.
TEST_F(WriteTransferTest, TimeoutResendsSamePacketThenFails) {
  Begin(3000, 1024, 2);
  transfer_->Timeout();  // the request again, to the server's listening port
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].bytes, sent_[0].bytes);
  EXPECT_EQ(sent_[1].port, kListen);
  Feed(Oack({"blksize", "1024"}));
  TBytes block1 = Last().bytes;
  transfer_->Timeout();
  transfer_->Timeout();
  EXPECT_EQ(Last().bytes, block1);
  EXPECT_EQ(Last().port, kChild);
  EXPECT_EQ(progress_.size(), 1u);
  // A third time-out in a row for block 1 is more than the two retries allow. Timeout throws with
  // the text "Timeout" and leaves the state Failed.
  try {
    transfer_->Timeout();
    FAIL();
  } catch (const ETFTPException& e) {
    EXPECT_EQ(e.Message(), "Timeout");
  }
  EXPECT_EQ(transfer_->State(), TTransferState::Failed);
}

// With no retries, the first time-out after the only 10-byte block throws. Sending the final block
// does not make the transfer finished; only its ACK would.
TEST_F(WriteTransferTest, TimeoutAfterFinalBlockIsNotSuccess) {
  Begin(10, 1024, 0);
  Feed(Oack({"blksize", "1024"}));
  EXPECT_THROW(transfer_->Timeout(), ETFTPException);
  EXPECT_FALSE(transfer_->Finished());
}

// An ACK from a port other than the partner's is answered with ERROR 5 at that port, and the
// transfer neither advances nor resends.
TEST_F(WriteTransferTest, StrangerGetsErrorFiveAndChangesNothing) {
  Begin(3000);
  Feed(Oack({"blksize", "1024"}));
  size_t count = sent_.size();
  EXPECT_EQ(Feed(Ack(2), kChild + 1), TDatagramOutcome::Ignored);
  ASSERT_EQ(sent_.size(), count + 1);
  EXPECT_EQ(Last().port, kChild + 1);
  EXPECT_EQ(Last().bytes, Error(5, "Unknown transfer ID"));
  // A stranger's ERROR neither aborts nor is answered.
  EXPECT_EQ(Feed(Error(1, "x"), kChild + 1), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Error(1, "x"), kListen), TDatagramOutcome::Ignored);
  EXPECT_EQ(sent_.size(), count + 1);
  // Oversized tells whether a too-long datagram from that address and port ends the transfer. For
  // a stranger it returns false and answers with ERROR 5 instead; for the partner's own port it
  // returns true.
  EXPECT_FALSE(transfer_->Oversized(kServer, kChild + 1));
  EXPECT_EQ(Last().bytes, Error(5, "Unknown transfer ID"));
  EXPECT_EQ(Feed(Ack(1)), TDatagramOutcome::Advanced);
  EXPECT_EQ(Last().bytes, Data(2, Slice(1024, 1024)));
  EXPECT_TRUE(transfer_->Oversized(kServer, kChild));
}

// Every datagram here is shorter than 4 bytes, the opcode plus the block number or error code.
// Each is dropped without reply and the transfer stays Requesting.
TEST_F(WriteTransferTest, ShortDatagramsAreIgnored) {
  Begin(100);
  for (TBytes p : {TBytes{}, TBytes{0}, TBytes{0, 4}, TBytes{0, 4, 0}, TBytes{0, 5, 0}})
    EXPECT_EQ(Feed(p), TDatagramOutcome::Ignored);
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(transfer_->State(), TTransferState::Requesting);
}

// Before the first answer, only an OACK or an ACK 0 counts. ACK 1, DATA and an unknown opcode are
// dropped, and an accepted ACK 0 from any port of the server makes that port the partner.
TEST_F(WriteTransferTest, FirstAnswerOtherThanOackOrAckZeroIsIgnored) {
  Begin(100);
  EXPECT_EQ(Feed(Ack(1)), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Data(1, {1, 2})), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed({0, 9, 0, 0}), TDatagramOutcome::Ignored);
  EXPECT_EQ(Feed(Ack(0), kChild + 5), TDatagramOutcome::Advanced);
  EXPECT_EQ(transfer_->PartnerPort(), kChild + 5);
}

// Without broadcast, only the host the request went to may answer. Another host's OACK or ACK gets
// ERROR 5, while its ERROR is neither answered nor acted on. With broadcast, any host's answer is
// taken and its address becomes the partner.
TEST_F(WriteTransferTest, FirstAnswerMustComeFromTheRequestedHostTable) {
  const TBytes told = Error(5, "Unknown transfer ID");
  struct Case {
    const char* name;
    std::string server;  // where the request went
    bool broadcast;
    std::string from;
    TBytes answer;
    bool accepted;
    bool told_sender;
  } cases[] = {
      {"server, new port", kServer, false, kServer, Oack({"blksize", "1024"}), true, false},
      {"other host's OACK", kServer, false, "127.0.0.2", Oack({"blksize", "1024"}), false, true},
      {"other host's ACK 0", kServer, false, "127.0.0.2", Ack(0), false, true},
      {"other host's ERROR", kServer, false, "127.0.0.2", Error(1, "x"), false, false},
      {"broadcast, any host", "255.255.255.255", true, "127.0.0.2", Ack(0), true, false},
      {"directed broadcast", "127.255.255.255", true, kServer, Ack(0), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    Begin(2000, 1024, 5, c.broadcast, c.server);
    EXPECT_EQ(Feed(c.answer, kChild, c.from),
              c.accepted ? TDatagramOutcome::Advanced : TDatagramOutcome::Ignored);
    EXPECT_EQ(transfer_->State(),
              c.accepted ? TTransferState::Sending : TTransferState::Requesting);
    if (c.accepted) {
      EXPECT_EQ(Last().address, c.from);
      // Byte 1 is the low opcode byte, and 3 means DATA 1 went to the answering host.
      EXPECT_EQ(Last().bytes[1], 3);
      EXPECT_EQ(transfer_->PartnerAddress(), c.from);
    }
    // One packet for the request, plus one for either DATA 1 or the ERROR 5. No row has both
    // accepted and told_sender set.
    ASSERT_EQ(sent_.size(), 1u + (c.accepted || c.told_sender));
    if (c.told_sender) {
      EXPECT_EQ(Last().address, c.from);
      EXPECT_EQ(Last().bytes, told);
    }
  }
  // An answer too long to read from another host is not the server failing.
  sent_.clear();
  Begin(2000);
  EXPECT_FALSE(transfer_->Oversized("127.0.0.2", kChild));
  EXPECT_EQ(Last().bytes, told);
  EXPECT_TRUE(transfer_->Oversized(kServer, kChild));
}

// BufferSize is the negotiated block plus the 4-byte header: 8 gives 12 and 1024 gives 1028.
// ReceiveSize never drops below 516, so a small block still leaves room for a longer ERROR or
// OACK.
TEST_F(WriteTransferTest, ReceiveBufferHoldsAnyErrorOrOackWhateverTheBlockSize) {
  for (auto [block, receive] : {std::pair{8, 516}, std::pair{512, 516}, std::pair{1024, 1028}}) {
    sent_.clear();
    Begin(3000, 1024);
    Feed(Oack({"blksize", std::to_string(block)}));
    EXPECT_EQ(transfer_->BufferSize(), block + 4);
    EXPECT_EQ(transfer_->ReceiveSize(), receive) << block;
  }
}

// Option names match in any case, and blksize is found after other options. An OACK without
// blksize keeps 512. Values below 8, above the requested 1024, non-numeric, empty or missing are
// refused with an ERROR 8 to the partner and an ETFTPOptionNegotiationFailed.
TEST_F(WriteTransferTest, OackOptionsTable) {
  struct Case {
    std::initializer_list<std::string> options;
    int block;  // 0: refused
  } cases[] = {
      {{"blksize", "1024"}, 1024},
      {{"BLKSIZE", "800"}, 800},
      {{"tsize", "5", "blksize", "1000"}, 1000},  // not only the first option
      {{"timeout", "3"}, 512},
      {{"blksize", "8"}, 8},
      {{"blksize", "7"}, 0},
      {{"blksize", "0"}, 0},
      {{"blksize", "-4"}, 0},
      {{"blksize", "1025"}, 0},  // more than asked for
      {{"blksize", "abc"}, 0},
      {{"blksize", ""}, 0},
      {{"blksize"}, 0},
  };
  for (const Case& c : cases) {
    sent_.clear();
    Begin(3000);
    if (c.block > 0) {
      Feed(Oack(c.options));
      EXPECT_EQ(transfer_->BlockSize(), c.block);
      // The 3000-byte file fills DATA 1 completely for every accepted size, so the packet is the
      // block plus 4 header bytes.
      EXPECT_EQ(Last().bytes.size(), static_cast<size_t>(c.block) + 4);
      continue;
    }
    EXPECT_THROW(Feed(Oack(c.options)), ETFTPOptionNegotiationFailed);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(Last().port, kChild);
    // Byte 1 is the ERROR opcode 5 and byte 3 is error code 8, the code that maps to
    // ETFTPOptionNegotiationFailed.
    EXPECT_EQ(Last().bytes[1], 5);
    EXPECT_EQ(Last().bytes[3], 8);
  }
}

// Even with 70000 requested, 65464 is the largest block taken: 65465 throws, while 65464 gives a
// 65468-byte buffer.
TEST_F(WriteTransferTest, BlockSizeAboveProtocolLimitIsRefused) {
  Begin(10, 70000);
  EXPECT_THROW(Feed(Oack({"blksize", "65465"})), ETFTPOptionNegotiationFailed);
  sent_.clear();
  Begin(10, 70000);
  Feed(Oack({"blksize", "65464"}));
  EXPECT_EQ(transfer_->BufferSize(), 65468);
}

// Codes 1 to 8 each raise their own class, and 0 and 9 raise the base ETFTPException. Each carries
// the packet's text as its message.
TEST_F(WriteTransferTest, ErrorPacketsMapToExceptionClasses) {
  struct Case {
    int code;
    const std::type_info& type;
  } cases[] = {
      {0, typeid(ETFTPException)},           {1, typeid(ETFTPFileNotFound)},
      {2, typeid(ETFTPAccessViolation)},     {3, typeid(ETFTPAllocationExceeded)},
      {4, typeid(ETFTPIllegalOperation)},    {5, typeid(ETFTPUnknownTransferID)},
      {6, typeid(ETFTPFileAlreadyExists)},   {7, typeid(ETFTPNoSuchUser)},
      {8, typeid(ETFTPOptionNegotiationFailed)}, {9, typeid(ETFTPException)},
  };
  for (const Case& c : cases) {
    Begin(10);
    try {
      Feed(Error(c.code, "text " + std::to_string(c.code)));
      FAIL() << c.code;
    } catch (const ETFTPException& e) {
      EXPECT_EQ(typeid(e), c.type) << c.code;
      EXPECT_EQ(e.Message(), "text " + std::to_string(c.code));
    }
  }
  // Text without its zero byte runs to the end; no text is an empty message.
  TBytes unterminated{0, 5, 0, 2, 'n', 'o'};
  TBytes bare{0, 5, 0, 2};
  for (auto [packet, text] : {std::pair{unterminated, "no"}, std::pair{bare, ""}}) {
    Begin(10);
    try {
      Feed(packet);
      FAIL() << text;
    } catch (const ETFTPAccessViolation& e) {
      EXPECT_EQ(e.Message(), text);
    }
  }
}

// With 8-byte blocks, 65537 × 8 + 3 bytes make 65537 full blocks and a 3-byte one. Block 65536
// goes out numbered 0 at offset 65535 × 8, block 65537 as 1 and the last as 2, so ACK 2 finishes.
TEST_F(WriteTransferTest, BlockNumbersWrapAfter65535) {
  Begin(65537 * 8 + 3, 8);
  Feed(Oack({"blksize", "8"}));
  for (int n = 1; n <= 65535; ++n) ASSERT_EQ(Feed(Ack(n)), TDatagramOutcome::Advanced) << n;
  EXPECT_EQ(Last().bytes, Data(0, Slice(65535 * 8, 8)));
  // Once block 0 is in flight, the ACK 65535 just handled is stale.
  EXPECT_EQ(Feed(Ack(65535)), TDatagramOutcome::Ignored);  // the old ACK builds nothing
  EXPECT_EQ(Feed(Ack(0)), TDatagramOutcome::Advanced);
  EXPECT_EQ(Last().bytes, Data(1, Slice(65536 * 8, 8)));
  Feed(Ack(1));
  EXPECT_EQ(Last().bytes, Data(2, Slice(65537 * 8, 3)));
  EXPECT_EQ(Feed(Ack(2)), TDatagramOutcome::Finished);
}

// A second Start throws. After the 1-byte file's short block 1 is acknowledged, any further
// datagram or time-out throws instead of being ignored.
TEST_F(WriteTransferTest, CallsOutOfOrderAreRefused) {
  Begin(1);
  EXPECT_THROW(transfer_->Start(kServer, kListen), ETFTPException);
  Feed(Ack(0));
  Feed(Ack(1));
  EXPECT_TRUE(transfer_->Finished());
  EXPECT_THROW(Feed(Ack(1)), ETFTPException);
  EXPECT_THROW(transfer_->Timeout(), ETFTPException);
}

// Cutting the stream to 100 bytes means reading 1024 bytes for block 1 comes up short, which
// raises EReadError rather than sending a short block.
TEST_F(WriteTransferTest, ShortStreamReadIsAReadError) {
  Begin(3000);
  stream_->SetSize(100);
  EXPECT_THROW(Feed(Oack({"blksize", "1024"})), fw::EReadError);
}

// Giving up tells a waiting partner once, with code 0; a partner that ended
// the transfer itself, or that never answered, is told nothing.
TEST_F(WriteTransferTest, AbandonTellsAWaitingPartnerOnce) {
  Begin(3000);
  transfer_->Abandon("nobody answered");
  // Abandon before any answer sends nothing.
  EXPECT_EQ(sent_.size(), 1u);  // the request only: there is no partner yet

  Begin(3000);
  Feed(Oack({"blksize", "1024"}));
  size_t before = sent_.size();
  transfer_->Abandon("Disk gone");
  transfer_->Abandon("again");
  // The second Abandon sends nothing more, and the single ERROR 0 carries the first text to the
  // partner port.
  ASSERT_EQ(sent_.size(), before + 1);
  EXPECT_EQ(Last().bytes, Error(0, "Disk gone"));
  EXPECT_EQ(Last().port, kChild);

  Begin(3000);
  Feed(Oack({"blksize", "1024"}));
  before = sent_.size();
  EXPECT_THROW(Feed(Error(3, "Disk full")), ETFTPAllocationExceeded);
  transfer_->Abandon("Disk full");
  // The partner's own ERROR already ended the transfer, so Abandon stays silent.
  EXPECT_EQ(sent_.size(), before);
}
