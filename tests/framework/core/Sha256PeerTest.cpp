// SHA-256 against coreutils' sha256sum: every length around the padding's
// block ends, and a random mebibyte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/core/Sha256.h"

namespace {

namespace fs = std::filesystem;

// `sha256sum` over the files of a folder: file name -> hex digest.
std::map<std::string, std::string> PeerDigests(const fs::path& dir) {
  std::map<std::string, std::string> digests;
  // The glob runs inside the folder, so sha256sum prints bare file names; "--" keeps any name from
  // being read as an option.
  std::string command = "cd '" + dir.string() + "' && sha256sum -- *";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return digests;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    // Each line is 64 hex digits, two separator characters, then the name. Shorter lines carry no
    // name and are skipped.
    if (text.size() < 67) continue;
    std::string name = text.substr(66);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    digests[name] = text.substr(0, 64);
  }
  ::pclose(pipe);
  return digests;
}

}  // namespace

TEST(Sha256Peer, MatchesSha256sum) {
  std::random_device seed;
  std::mt19937 rng(seed());
  // The random suffix keeps concurrent runs from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("uw-sha256-" + std::to_string(rng()));
  fs::create_directories(dir);

  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<uint8_t> mebibyte(1 << 20);
  for (auto& b : mebibyte) b = static_cast<uint8_t>(rng());
  files["random-1MiB"] = mebibyte;
  // Lengths 0 to 130 cross the 64-byte block ends twice. Padding needs 9 bytes, so 55 bytes still
  // fit one block and 56 need two; the same happens at 119/120.
  for (size_t length = 0; length <= 130; ++length)
    files["length-" + std::to_string(length)] =
        std::vector<uint8_t>(mebibyte.begin(), mebibyte.begin() + static_cast<ptrdiff_t>(length));
  for (const auto& [name, bytes] : files)
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

  const auto peer = PeerDigests(dir);
  // Removed before the assertions, so a failure leaves no folder behind.
  fs::remove_all(dir);
  // Also keeps peer.at below from throwing on a missing name.
  ASSERT_EQ(peer.size(), files.size()) << "sha256sum did not answer for every file";
  for (const auto& [name, bytes] : files) {
    fw::TSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    EXPECT_EQ(fw::TSha256::Hex(sha.Final()), peer.at(name)) << name;
  }
  // The mebibyte again in random pieces.
  fw::TSha256 sha;
  for (size_t pos = 0; pos < mebibyte.size();) {
    // Pieces of 0 to 299 bytes, so zero-length updates happen too; the min stops at the end of the
    // data.
    size_t n = std::min<size_t>(rng() % 300, mebibyte.size() - pos);
    sha.Update(mebibyte.data() + pos, n);
    pos += n;
  }
  EXPECT_EQ(fw::TSha256::Hex(sha.Final()), peer.at("random-1MiB"));
}
