// Debian TFTP clients upload to modem-sim on loopback.
#include <gtest/gtest.h>

#include "SimHarness.h"

namespace modemsim {
namespace {

using namespace test;

// Each client: its command line for `put LOCAL as VIDorud.bin` to PORT.
struct Client {
  const char* name;
  std::vector<std::string> (*command)(const std::string& local, uint16_t port);
  friend void PrintTo(const Client& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> TftpHpa(const std::string& local, uint16_t port) {
  return {"/usr/bin/tftp", "127.0.0.1", std::to_string(port), "-m", "binary", "-c",
          "put",           local,       "VIDorud.bin"};
}

std::vector<std::string> AtftpBlksize1024(const std::string& local, uint16_t port) {
  return {"/usr/bin/atftp", "--option",  "blksize 1024",      "-p", "-l", local, "-r",
          "VIDorud.bin",    "127.0.0.1", std::to_string(port)};
}

class PeerUpload : public testing::TestWithParam<Client> {};

TEST_P(PeerUpload, StoresAnIdenticalFileAndExitsWithOnce) {
  TempFolder local;
  // Sizes: not a multiple of any block size, an exact multiple of 512 and 1024
  // (an empty last block), and nothing at all.
  for (size_t size : {size_t{100000}, size_t{4096}, size_t{0}}) {
    RunningSim sim({"--once"});
    Bytes content = RandomBytes(size, static_cast<unsigned>(size));
    std::string file = (local.Path() / "image.bin").string();
    WriteFileBytes(file, content);
    ASSERT_EQ(RunProgram(GetParam().command(file, sim.TftpPort()), 30000), 0) << sim.Log();
    EXPECT_EQ(ReadFileBytes(sim.StoredFile("VIDorud.bin")), content) << size;
    EXPECT_EQ(sim.Process().Wait(10000), 0) << sim.Log();
    EXPECT_EQ(local.Names().size(), 1u);
    EXPECT_EQ(std::filesystem::directory_iterator(sim.Store())->path().filename(), "VIDorud.bin");
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, PeerUpload,
                         testing::Values(Client{"TftpHpa", TftpHpa},
                                         Client{"AtftpBlksize1024", AtftpBlksize1024}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace modemsim
