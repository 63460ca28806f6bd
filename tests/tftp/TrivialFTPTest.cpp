// TTrivialFTP against a scripted server on loopback: the server side of each
// case is a short script run on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <typeinfo>

#include "tests/support/udp-relay/TestUdpSocket.h"
#include "tests/tftp/TftpPackets.h"
#include "tftp/core/TFTPExceptions.h"
#include "tftp/TrivialFTP.h"

using namespace tftp;
using namespace tftp::test;
using uwtest::TBytes;
using uwtest::TDatagram;
using uwtest::TestUdpSocket;

namespace {

int BlockOf(const TDatagram& d) { return d.Bytes[2] << 8 | d.Bytes[3]; }

// The server: the request comes to Listen, everything after it from Child
// (127.0.0.1), a new port, as real servers do.
class ScriptedServer {
 public:
  using TScript = std::function<void(ScriptedServer&)>;
  explicit ScriptedServer(TScript script, const std::string& listen_address = "127.0.0.1")
      : script_(std::move(script)), listen_(0, listen_address) {}
  ~ScriptedServer() { Join(); }
  void Start() {
    thread_ = std::thread([this] { script_(*this); });
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  int Port() const { return listen_.Port(); }

  // The next datagram from the client on either socket; empty Bytes on time-out.
  TDatagram Next(int timeout_ms = 2000) {
    TDatagram d;
    std::vector<fw::net::TSocket> read{listen_.Handle(), child_.Handle()};
    if (fw::net::Select(&read, nullptr, nullptr, timeout_ms) <= 0) return d;
    TestUdpSocket& s = read[0] == listen_.Handle() ? listen_ : child_;
    s.Receive(d, 0);
    client_port_ = d.Port;
    received_.push_back(d);
    return d;
  }
  void Reply(const TBytes& bytes) { child_.SendTo(bytes, client_port_); }
  void ReplyFrom(TestUdpSocket& socket, const TBytes& bytes) { socket.SendTo(bytes, client_port_); }

  // A well-behaved server: answers the request with first_answer, then
  // acknowledges every block until a short one; keeps the payload.
  void ServeAll(const TBytes& first_answer, int block_size) {
    if (Next().Bytes.empty()) return;
    ServeRest(first_answer, block_size);
  }
  // The same once the request has been read; before_first_ack goes out just
  // ahead of the acknowledgement of block 1.
  void ServeRest(const TBytes& first_answer, int block_size, const TBytes& before_first_ack = {}) {
    Reply(first_answer);
    for (;;) {
      TDatagram d = Next();
      if (d.Bytes.size() < 4) return;
      payload_.insert(payload_.end(), d.Bytes.begin() + 4, d.Bytes.end());
      if (BlockOf(d) == 1 && !before_first_ack.empty()) Reply(before_first_ack);
      Reply(Ack(BlockOf(d)));
      if (d.Bytes.size() - 4 < static_cast<size_t>(block_size)) return;
    }
  }

  std::vector<TDatagram> received_;
  TBytes payload_;

 private:
  TScript script_;
  TestUdpSocket listen_;
  TestUdpSocket child_;
  int client_port_ = 0;
  std::thread thread_;
};

TBytes Pattern(size_t size) {
  TBytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 13 + i / 256);
  return b;
}

class TrivialFTPTest : public ::testing::Test {
 protected:
  TrivialFTPTest() {
    tftp_.SetHost("127.0.0.1");
    tftp_.SetRequestedBlockSize(1024);
    tftp_.SetReceiveTimeout(300);
    tftp_.SetBroadcastEnabled(true);
    tftp_.SetActive(true);
    tftp_.OnWork = [this](TNetComponent*, TWorkMode, int n) { work_.push_back(n); };
    tftp_.OnWorkEnd = [this](TNetComponent*, TWorkMode) { ++work_ends_; };
    tftp_.OnStatus = [this](TNetComponent*, TNetStatus, const std::string&) { ++statuses_; };
  }
  // Uploads size bytes to a server running script; rethrows what the upload raised.
  void Upload(ScriptedServer& server, size_t size) {
    data_ = Pattern(size);
    fw::TMemoryStream stream(data_);
    tftp_.SetPort(server.Port());
    server.Start();
    try {
      tftp_.UploadStream(stream, "VIDorud.bin");
    } catch (...) {
      server.Join();
      throw;
    }
    server.Join();
  }

  TTrivialFTP tftp_{nullptr};
  TBytes data_;
  std::vector<int> work_;
  int work_ends_ = 0;
  int statuses_ = 0;
};

}  // namespace

TEST_F(TrivialFTPTest, DefaultsOfTheComponent) {
  TTrivialFTP fresh(nullptr);
  EXPECT_EQ(fresh.Port(), 69);
  EXPECT_EQ(fresh.ReceiveTimeout(), 4000);
  EXPECT_EQ(fresh.RequestedBlockSize(), 1500);
  EXPECT_EQ(fresh.TransferMode(), tfOctet);
  EXPECT_EQ(fresh.MaxRetries(), 5);
  EXPECT_EQ(fresh.BufferSize(), 8192);
  EXPECT_EQ(fresh.TransferModeText(), "octet");
  fresh.SetTransferMode(tfNetAscii);
  EXPECT_EQ(fresh.TransferModeText(), "netascii");
}

TEST_F(TrivialFTPTest, SuccessfulUploadsTable) {
  struct Case {
    const char* name;
    size_t size;
    TBytes first_answer;
    int block;
    std::vector<int> work;
  } cases[] = {
      {"oack 1024", 2500, Oack("blksize", "1024"), 1024, {1024, 2048, 2500}},
      {"ack 0", 1000, Ack(0), 512, {512, 1000}},
      {"empty file", 0, Oack("blksize", "1024"), 1024, {0}},
      {"exact multiple", 1024, Oack("blksize", "1024"), 1024, {1024, 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.clear();
    ScriptedServer server([&](ScriptedServer& s) { s.ServeAll(c.first_answer, c.block); });
    Upload(server, c.size);
    EXPECT_EQ(server.payload_, data_);
    EXPECT_EQ(work_, c.work);
    // The request, then only DATA packets: no ACK of the OACK.
    ASSERT_GE(server.received_.size(), 2u);
    EXPECT_EQ(server.received_[0].Bytes[1], 2);
    for (size_t i = 1; i < server.received_.size(); ++i) {
      EXPECT_EQ(server.received_[i].Bytes[1], 3);
      EXPECT_LE(server.received_[i].Bytes.size(), static_cast<size_t>(c.block) + 4);
    }
    EXPECT_FALSE(tftp_.Active());  // the upload closes the socket
    EXPECT_EQ(tftp_.WorkLevel(wmWrite), 0);
    tftp_.SetActive(true);  // as the wizard does before each attempt
  }
  EXPECT_EQ(work_ends_, 4);
  EXPECT_EQ(statuses_, 0);
}

TEST_F(TrivialFTPTest, ServerErrorsRaiseTheirClassWithTheText) {
  struct Case {
    int code;
    const std::type_info& type;
  } cases[] = {{8, typeid(ETFTPOptionNegotiationFailed)},
               {0, typeid(ETFTPException)},
               {9, typeid(ETFTPException)},
               {2, typeid(ETFTPAccessViolation)}};
  for (const Case& c : cases) {
    ScriptedServer server([&](ScriptedServer& s) {
      s.Next();
      s.Reply(Error(c.code, "refused " + std::to_string(c.code)));
    });
    try {
      Upload(server, 100);
      FAIL() << c.code;
    } catch (const ETFTPException& e) {
      EXPECT_EQ(typeid(e), c.type);
      EXPECT_EQ(e.Message(), "refused " + std::to_string(c.code));
    }
    EXPECT_FALSE(tftp_.Active());
  }
  EXPECT_EQ(work_ends_, 4);
}

TEST_F(TrivialFTPTest, NoAnswerResendsTheRequestThenTimesOut) {
  for (int retries : {0, 2}) {
    tftp_.SetMaxRetries(retries);
    ScriptedServer server([](ScriptedServer& s) {
      while (!s.Next(800).Bytes.empty()) {
      }
    });
    auto start = std::chrono::steady_clock::now();
    try {
      Upload(server, 100);
      FAIL();
    } catch (const ETFTPException& e) {
      EXPECT_EQ(e.Message(), "Timeout");
    }
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300 * (retries + 1) - 10));
    ASSERT_EQ(server.received_.size(), static_cast<size_t>(retries + 1));
    for (const TDatagram& d : server.received_) EXPECT_EQ(d.Bytes, server.received_[0].Bytes);
  }
}

TEST_F(TrivialFTPTest, MissingAckOfFinalBlockIsATimeoutNotSuccess) {
  tftp_.SetMaxRetries(1);
  ScriptedServer server([](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "1024"));
    while (!s.Next(800).Bytes.empty()) {
    }
  });
  EXPECT_THROW(Upload(server, 10), ETFTPException);
  // The final block went out twice: once and once again after the time-out;
  // then the server is told that the client gave up.
  ASSERT_EQ(server.received_.size(), 4u);
  EXPECT_EQ(server.received_[1].Bytes, server.received_[2].Bytes);
  EXPECT_EQ(server.received_[3].Bytes, Error(0, "Timeout"));
}

// A source that fails while the partner waits: one ERROR 0 with the reason,
// so the partner need not wait out its retries; never more than one.
TEST_F(TrivialFTPTest, LocalFailureTellsThePartnerOnce) {
  struct TFailingStream : fw::TMemoryStream {
    using fw::TMemoryStream::TMemoryStream;
    int64_t Read(void* buffer, int64_t count) override {
      if (Position() >= 1024) throw fw::EReadError("Disk gone");
      return fw::TMemoryStream::Read(buffer, count);
    }
  };
  ScriptedServer server([](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "1024"));
    s.Next();  // block 1
    s.Reply(Ack(1));
    while (!s.Next(800).Bytes.empty()) {
    }
  });
  TFailingStream source(std::vector<uint8_t>(3000, 7));
  tftp_.SetPort(server.Port());
  server.Start();
  EXPECT_THROW(tftp_.UploadStream(source, "VIDorud.bin"), fw::EReadError);
  server.Join();
  ASSERT_EQ(server.received_.size(), 3u);
  EXPECT_EQ(server.received_[2].Bytes, Error(0, "Disk gone"));
  EXPECT_EQ(tftp_.LastTransfer().BlocksSent, 1);
}

TEST_F(TrivialFTPTest, RepeatedAckDoesNotResendAndLostAckDoes) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "1024"));
    s.Next();  // block 1
    s.Reply(Ack(1));
    s.Reply(Ack(1));  // duplicate: must not bring block 2 twice
    TDatagram b2 = s.Next();
    TDatagram again = s.Next(150);
    EXPECT_TRUE(again.Bytes.empty()) << "resent on a duplicate ACK";
    TDatagram resent = s.Next();  // after the time-out
    EXPECT_EQ(resent.Bytes, b2.Bytes);
    s.Reply(Ack(2));
    s.Next();
    s.Reply(Ack(3));
  });
  Upload(server, 2500);
  EXPECT_EQ(work_, (std::vector<int>{1024, 2048, 2500}));
}

TEST_F(TrivialFTPTest, StrangerIsToldUnknownTransferIdAndIgnored) {
  TestUdpSocket stranger;
  ScriptedServer server([&](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "1024"));
    s.Next();
    s.ReplyFrom(stranger, Ack(2));   // an ACK of a block not yet sent
    s.ReplyFrom(stranger, TBytes(5000, 4));  // oversized, from a stranger
    s.ReplyFrom(stranger, Error(3, "forged"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.Reply(Ack(1));
    TDatagram d = s.Next();
    s.Reply(Ack(BlockOf(d)));
    d = s.Next();
    s.Reply(Ack(BlockOf(d)));
  });
  Upload(server, 2500);
  std::vector<TDatagram> told;
  TDatagram d;
  while (stranger.Receive(d, 100)) told.push_back(d);
  ASSERT_EQ(told.size(), 2u);  // the ACK and the oversized datagram, not the ERROR
  for (const TDatagram& t : told) EXPECT_EQ(t.Bytes, Error(5, "Unknown transfer ID"));
}

namespace {

// Whether a datagram from the socket arrives from the address it was bound to.
bool SendsFromItsOwnAddress(TestUdpSocket& socket) {
  TestUdpSocket probe;
  socket.SendTo({1}, probe.Port());
  TDatagram d;
  return probe.Receive(d, 1000) && d.Address == "127.0.0.2";
}

}  // namespace

// Who may answer the request, and replies longer than a small block.
TEST_F(TrivialFTPTest, FirstAnswerAndLongReplyTable) {
  TestUdpSocket other(0, "127.0.0.2");
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  const std::string long_text = "Disk full or allocation exceeded on flash";
  const TBytes two_options = Oack({"blksize", "8", "tsize", "20"});
  struct Row {
    const char* name;
    const char* host;  // the request goes there and the server listens there
    int block;
    size_t size;
    ScriptedServer::TScript script;
    const std::type_info* raised;  // none: the upload succeeds
    std::string message;
    size_t told_other;  // ERROR 5 packets 127.0.0.2 gets (and nothing else)
    bool from_other = false;  // 127.0.0.2 answers first
  } rows[] = {
      {"OACK from 127.0.0.2 before the real one", "127.0.0.1", 1024, 2500,
       [&](ScriptedServer& s) {
         s.Next();
         s.ReplyFrom(other, Oack("blksize", "1024"));
         pause();
         s.ServeRest(Oack("blksize", "1024"), 1024);
       },
       nullptr, "", 1, true},
      {"ERROR from 127.0.0.2 before the real answer", "127.0.0.1", 1024, 2500,
       [&](ScriptedServer& s) {
         s.Next();
         s.ReplyFrom(other, Error(2, "forged"));
         pause();
         s.ServeRest(Ack(0), 512);
       },
       nullptr, "", 0, true},
      {"long ERROR at block size 8", "127.0.0.1", 8, 100,
       [&](ScriptedServer& s) {
         s.Next();
         s.Reply(Oack("blksize", "8"));
         s.Next();
         s.Reply(Error(3, long_text));
       },
       &typeid(ETFTPAllocationExceeded), long_text, 0},
      {"late two-option OACK at block size 8", "127.0.0.1", 8, 20,
       [&](ScriptedServer& s) {
         s.Next();
         s.ServeRest(two_options, 8, two_options);
       },
       nullptr, "", 0},
      // Nobody answers from a broadcast address: the first to answer is the partner.
      {"request to the loopback broadcast", "127.255.255.255", 1024, 2500,
       [&](ScriptedServer& s) { s.ServeAll(Oack("blksize", "1024"), 1024); }, nullptr, "", 0},
  };
  ASSERT_GE(long_text.size(), 40u);
  // Under Wine a datagram socket bound to one address is bound to any
  // address of that interface (so that it hears broadcasts, as on Windows),
  // and sends from the interface's first one: 127.0.0.2 cannot be a second
  // host there, and the rows that need one are left out, loudly.
  const bool second_host = SendsFromItsOwnAddress(other);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.from_other && !second_host) {
      std::printf("[ NOTE     ] row \"%s\" not run: 127.0.0.2 sends as 127.0.0.1 here\n", r.name);
      continue;
    }
    tftp_.SetHost(r.host);
    tftp_.SetRequestedBlockSize(r.block);
    tftp_.SetActive(true);
    ScriptedServer server(r.script, r.host);
    try {
      Upload(server, r.size);
      EXPECT_EQ(r.raised, nullptr) << "the upload succeeded";
      EXPECT_EQ(server.payload_, data_);
    } catch (const fw::Exception& e) {
      if (!r.raised) {
        ADD_FAILURE() << "raised " << e.Message();
      } else {
        EXPECT_TRUE(typeid(e) == *r.raised) << typeid(e).name();
        EXPECT_EQ(e.Message(), r.message);
      }
    }
    std::vector<TBytes> told;
    TDatagram d;
    while (other.Receive(d, 50)) told.push_back(d.Bytes);
    EXPECT_EQ(told, std::vector<TBytes>(r.told_other, Error(5, "Unknown transfer ID")));
  }
}

TEST_F(TrivialFTPTest, OversizedReplyFromPartnerFailsWithMessageTooLong) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "512"));
    s.Next();
    s.Reply(TBytes(600, 4));
  });
  try {
    Upload(server, 2000);
    FAIL();
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.ErrorCode(), 10040);
  }
}

TEST_F(TrivialFTPTest, UnusableBlockSizeIsRefusedWithErrorEight) {
  ScriptedServer server([](ScriptedServer& s) {
    s.Next();
    s.Reply(Oack("blksize", "4096"));
    s.Next();
  });
  EXPECT_THROW(Upload(server, 2000), ETFTPOptionNegotiationFailed);
  ASSERT_EQ(server.received_.size(), 2u);
  EXPECT_EQ(server.received_[1].Bytes[1], 5);
  EXPECT_EQ(server.received_[1].Bytes[3], 8);
}

TEST_F(TrivialFTPTest, UploadFileOpensClosesAndReportsMissingFile) {
  std::string path = ::testing::TempDir() + "/uw-tftp-upload.bin";
  TBytes content = Pattern(3000);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                              static_cast<std::streamsize>(content.size()));
  ScriptedServer server([](ScriptedServer& s) { s.ServeAll(Oack("blksize", "1024"), 1024); });
  tftp_.SetPort(server.Port());
  server.Start();
  tftp_.UploadFile(path, "VIDorud.bin");
  server.Join();
  EXPECT_EQ(server.payload_, content);

  ScriptedServer silent([](ScriptedServer& s) { s.Next(300); });
  tftp_.SetPort(silent.Port());
  silent.Start();
  try {
    tftp_.UploadFile(path + ".missing", "VIDorud.bin");
    FAIL();
  } catch (const fw::EFOpenError& e) {
    const std::string message = e.Message();
    EXPECT_EQ(message.rfind("Cannot open file \"", 0), 0u) << message;
    EXPECT_NE(message.find("uw-tftp-upload.bin.missing\""), std::string::npos) << message;
  }
  silent.Join();
  EXPECT_TRUE(silent.received_.empty());
  std::remove(path.c_str());
}
