// Uploads to tftpd-hpa through the fault-injecting relay. In every cell the
// upload either succeeds with an identical stored file or raises a clear
// exception; it never waits longer than (MaxRetries + 1) time-outs on one
// packet, and the spoofer only ever hears ERROR 5.
#include <gtest/gtest.h>

#include "UploadCheck.h"
#include "tests/support/udp-relay/UdpRelay.h"
#include "tftp/core/TFTPExceptions.h"

using namespace uwtest;

namespace {

// With 5 retries, the longest wait allowed on one packet is (5 + 1) × 250 + 250 = 1750 ms.
constexpr int kTimeoutMs = 250;
constexpr int kRetries = 5;

// Either accepts success or failure, but every other check in the cell still applies.
enum class Expect { Either, Success, Failure };

// One column of the matrix: a fault setting for the relay and what the upload must do under it.
struct Cell {
  const char* name;
  TRelayFaults faults;
  Expect expect;
  const char* failure_message = nullptr;  // when a failure must say this
  size_t fails_from_size = 0;             // files this large must fail (0: none)
};

// Sets fields by name and ignores unknown names; a later pair with the same name wins. Spoof is
// set by any non-zero value. Example: {{"loss", 5}, {"seed", 11}} gives LossPercent 5 and Seed 11,
// with every other field at its default.
TRelayFaults Faults(std::initializer_list<std::pair<const char*, double>> settings) {
  TRelayFaults f;
  for (auto [key, value] : settings) {
    std::string k = key;
    if (k == "loss") f.LossPercent = value;
    if (k == "dup") f.DuplicatePercent = value;
    if (k == "reorder") f.ReorderPercent = value;
    if (k == "delay") f.DelayMs = static_cast<int>(value);
    if (k == "corrupt") f.CorruptPercent = value;
    if (k == "silent") f.SilentAfter = static_cast<int>(value);
    if (k == "error") f.ErrorAfter = static_cast<int>(value);
    if (k == "spoof") f.Spoof = value != 0;
    if (k == "seed") f.Seed = static_cast<uint32_t>(value);
  }
  return f;
}

// Names the cell in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.name; }

// The cell's name becomes the test suffix, so names must be unique and made of letters and digits.
std::string CellName(const ::testing::TestParamInfo<Cell>& info) { return info.param.name; }

class RelayMatrixTest : public ::testing::TestWithParam<Cell> {};

}  // namespace

TEST_P(RelayMatrixTest, SucceedsIdenticallyOrFailsClearly) {
  if (!TftpServerProcess::Available(TServerKind::TftpdHpa)) GTEST_SKIP();
  const Cell& cell = GetParam();
  TftpServerProcess server(TServerKind::TftpdHpa);
  std::string dir = MakeTempDirectory("uw-tftp-src");
  tftp::TTrivialFTP client(nullptr);
  // One client serves all four sizes in a cell.
  client.SetReceiveTimeout(kTimeoutMs);
  client.SetMaxRetries(kRetries);
  client.SetRequestedBlockSize(512);
  int index = 0;
  for (size_t size : {0, 700, 5000, 20000}) {
    SCOPED_TRACE("size " + std::to_string(size));
    TRelayFaults faults = cell.faults;
    // Each size gets its own fault sequence, and it stays the same from run to run.
    faults.Seed += static_cast<uint32_t>(index);
    // A fresh relay for each upload, placed between the client and the server: the client talks to
    // relay.Port().
    UdpRelay relay(server.Port(), faults);
    std::string name = "m" + std::to_string(index++) + ".bin";
    std::string local = dir + "/" + name;
    WritePatternFile(local, size, static_cast<uint32_t>(size) + 3);
    UploadResult r = UploadTo(client, relay.Port(), local, name);

    // A success must store exactly the source bytes; a failure must carry a message.
    if (r.succeeded) {
      EXPECT_EQ(Sha256OfFile(server.PathOf(name)), Sha256OfFile(local)) << "success, but differs";
    } else {
      EXPECT_FALSE(r.message.empty()) << r.error_class;
    }
    if (cell.expect == Expect::Success) {
      EXPECT_TRUE(r.succeeded) << r.error_class << ": " << r.message;
    }
    if (cell.expect == Expect::Failure) {
      EXPECT_FALSE(r.succeeded);
    }
    if (cell.failure_message && !r.succeeded) {
      EXPECT_EQ(r.message, cell.failure_message);
    }
    // In the silent and error cells, sizes 5000 and 20000 must fail, while 0 and 700 may still
    // succeed.
    if (cell.fails_from_size > 0 && size >= cell.fails_from_size) {
      EXPECT_FALSE(r.succeeded);
    }
    // The spoofer's traffic is required only for sizes of 5000 and up.
    if (faults.Spoof && size >= 5000) {
      EXPECT_GT(relay.SpoofedCount(), 0);
      EXPECT_FALSE(relay.SpooferReceived().empty()) << "forgeries went unanswered";
    }
    // Bounds the longest wait for one packet, using the limit worked out at kTimeoutMs.
    EXPECT_LE(r.longest_packet.count(), (kRetries + 1) * kTimeoutMs + 250);
    EXPECT_FALSE(client.Active());
    // Every datagram the spoofer gets back must be a TFTP ERROR packet with code 5, "Unknown
    // transfer ID".
    for (const TDatagram& d : relay.SpooferReceived())
      EXPECT_EQ(d.Bytes, (TBytes{0, 5, 0, 5, 'U', 'n', 'k', 'n', 'o', 'w', 'n', ' ', 't', 'r', 'a',
                                 'n', 's', 'f', 'e', 'r', ' ', 'I', 'D', 0}));
  }
  RemoveDirectory(dir);
}

// Duplicates and a 20 ms delay, well under the 250 ms timeout, must still succeed. Loss,
// reordering and corruption may go either way. The spoofer cell must succeed as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, RelayMatrixTest,
    ::testing::Values(
        Cell{"Clean", Faults({}), Expect::Success},
        Cell{"Loss1", Faults({{"loss", 1}}), Expect::Either},
        Cell{"Loss5", Faults({{"loss", 5}, {"seed", 11}}), Expect::Either},
        Cell{"Loss20", Faults({{"loss", 20}, {"seed", 21}}), Expect::Either},
        Cell{"Duplicate5", Faults({{"dup", 5}}), Expect::Success},
        Cell{"Duplicate50", Faults({{"dup", 50}, {"seed", 5}}), Expect::Success},
        Cell{"Reorder10", Faults({{"reorder", 10}}), Expect::Either},
        Cell{"Delay20ms", Faults({{"delay", 20}}), Expect::Success},
        Cell{"Corrupt5", Faults({{"corrupt", 5}, {"seed", 3}}), Expect::Either},
        Cell{"Spoofer", Faults({{"spoof", 1}}), Expect::Success},
        Cell{"SilentAfterThree", Faults({{"silent", 3}}), Expect::Either, "Timeout", 5000},
        Cell{"ErrorThreeMidway", Faults({{"error", 2}}), Expect::Either,
             "Disk full or allocation exceeded", 5000},
        Cell{"Mixed", Faults({{"loss", 5}, {"dup", 5}, {"reorder", 5}, {"spoof", 1}, {"seed", 9}}),
             Expect::Either}),
    CellName);
