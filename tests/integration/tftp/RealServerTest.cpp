// Uploads to real TFTP servers on loopback; the stored file must have the
// source's SHA-256.
#include <gtest/gtest.h>

#include "UploadCheck.h"

using namespace uwtest;

namespace {

// One test parameter: which server runs and which block size the client asks for.
struct ServerCase {
  TServerKind kind;
  int block_size;
};

// gtest finds this through argument lookup when it prints a parameter; nothing calls it directly.
[[maybe_unused]] void PrintTo(const ServerCase& c, std::ostream* out) {
  *out << TftpServerProcess::Name(c.kind) << " " << c.block_size;
}

// Gives suffixes such as "Atftpd1024", made only of letters and digits as gtest requires.
std::string CaseName(const ::testing::TestParamInfo<ServerCase>& info) {
  return std::string(info.param.kind == TServerKind::TftpdHpa ? "TftpdHpa" : "Atftpd") +
         std::to_string(info.param.block_size);
}

class RealServerTest : public ::testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    // Skipping in SetUp skips the test body, so server_ is never used without a server.
    if (!TftpServerProcess::Available(GetParam().kind))
      GTEST_SKIP() << TftpServerProcess::Name(GetParam().kind) << " not installed";
    server_ = std::make_unique<TftpServerProcess>(GetParam().kind);
    source_dir_ = MakeTempDirectory("uw-tftp-src");
    // The client keeps these settings for every upload in one test.
    client_.SetRequestedBlockSize(GetParam().block_size);
    client_.SetReceiveTimeout(1000);
  }
  void TearDown() override { RemoveDirectory(source_dir_); }

  void UploadAndCompare(size_t size) {
    SCOPED_TRACE("size " + std::to_string(size));
    // A separate name per size keeps each stored file apart on the server.
    std::string name = "f" + std::to_string(size) + ".bin";
    std::string local = source_dir_ + "/" + name;
    // The size also seeds the pattern, so files of different sizes differ in content.
    WritePatternFile(local, size, static_cast<uint32_t>(size));
    UploadResult r = UploadTo(client_, server_->Port(), local, name);
    ASSERT_TRUE(r.succeeded) << r.error_class << ": " << r.message;
    EXPECT_EQ(Sha256OfFile(server_->PathOf(name)), Sha256OfFile(local));
    // After an upload, successful or not, the client must no longer be busy.
    EXPECT_FALSE(client_.Active());
  }

  std::unique_ptr<TftpServerProcess> server_;
  std::string source_dir_;
  tftp::TTrivialFTP client_{nullptr};
};

}  // namespace

TEST_P(RealServerTest, StoredFileMatchesSourceForEverySize) {
  // Each block size is met below, at and above one block: 511, 512 and 513 for 512, and likewise
  // for 1024 and 1428. Size 0 sends only an empty last block, and 1<<20 is 1 MiB.
  for (size_t size : {0, 1, 511, 512, 513, 1023, 1024, 1025, 1427, 1428, 1429, 2500, 1 << 20})
    UploadAndCompare(size);
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServerTest,
                         ::testing::Values(ServerCase{TServerKind::TftpdHpa, 512},
                                           ServerCase{TServerKind::TftpdHpa, 1024},
                                           ServerCase{TServerKind::TftpdHpa, 1428},
                                           ServerCase{TServerKind::Atftpd, 512},
                                           ServerCase{TServerKind::Atftpd, 1024},
                                           ServerCase{TServerKind::Atftpd, 1428}),
                         CaseName);

// More than 65,536 blocks of 1,024 bytes: the block number wraps to 0. Once,
// on one server, as it is the heavy case.
TEST(RealServerWrapTest, BlockNumbersWrapPastSixtyFiveThousandBlocks) {
  if (!TftpServerProcess::Available(TServerKind::TftpdHpa)) GTEST_SKIP();
  TftpServerProcess server(TServerKind::TftpdHpa);
  std::string dir = MakeTempDirectory("uw-tftp-src");
  std::string local = dir + "/wrap.bin";
  // 65537 full blocks of 1024 bytes plus 100 bytes makes 65538 blocks, so the 16-bit block number
  // goes past 65535 and wraps to 0.
  WritePatternFile(local, 65537u * 1024 + 100, 7);
  tftp::TTrivialFTP client(nullptr);
  client.SetRequestedBlockSize(1024);
  // Waits longer for each reply than the parameterised tests do.
  client.SetReceiveTimeout(2000);
  UploadResult r = UploadTo(client, server.Port(), local, "wrap.bin");
  EXPECT_TRUE(r.succeeded) << r.error_class << ": " << r.message;
  EXPECT_EQ(Sha256OfFile(server.PathOf("wrap.bin")), Sha256OfFile(local));
  RemoveDirectory(dir);
}
