// The firmware check as the platform's file layer sees it: the refusals
// (the Windows-only lock among them, run under Wine), the pin, and the
// upload stream that stops before its last bytes when the file changed.
#include "app/Firmware.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/Sha256.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

class FirmwareTest : public ::testing::Test {
 protected:
  // One folder per test name, so tests do not share files. Leftovers from an earlier run are
  // removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("uw-firmware-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Put(const std::string& name, const std::string& bytes) {
    fs::path p = folder_ / name;
    // The temporary stream is destroyed at the end of the statement, so the bytes are on disk
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string Sha(const std::string& bytes) {
    fw::TSha256 sha;
    sha.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return fw::TSha256::Hex(sha.Final());
  }
  // The refusal's cause; empty when the file is taken.
  static std::string CauseOf(const std::string& path, const std::optional<TFirmwarePin>& pin = {}) {
    try {
      CheckFirmware(path, pin);
      // Reaching this point means CheckFirmware threw nothing, and that is reported as an empty
      // cause.
      return {};
    } catch (const EFirmwareError& e) {
      // Every box names the file on a line of its own.
      EXPECT_NE(e.Message().find("\r\n" + path + "\r\n"), std::string::npos) << e.Message();
      return e.Cause;
    }
  }

  fs::path folder_;
};

TEST_F(FirmwareTest, RefusalsNameTheFileAndTheirCause) {
  const std::string good(70000, 'f');
  std::string good_path = Put("VIDorud.bin", good);
  fs::create_directories(folder_ / "folder.bin");
  EXPECT_EQ(CauseOf((folder_ / "absent.bin").string()), "not found");
  // A missing parent folder counts as "not found", just as a missing file does.
  EXPECT_EQ(CauseOf((folder_ / "no-such-folder" / "VIDorud.bin").string()), "not found");
  EXPECT_EQ(CauseOf((folder_ / "folder.bin").string()), "a folder");
  EXPECT_EQ(CauseOf(Put("empty.bin", "")), "empty");
  EXPECT_EQ(CauseOf(good_path), "");
  // A pin is accepted only when both size and hash match. The next two lines each break one of
  // them.
  EXPECT_EQ(CauseOf(good_path, TFirmwarePin{70000, Sha(good)}), "");
  EXPECT_EQ(CauseOf(good_path, TFirmwarePin{70000, Sha(std::string(70000, 'g'))}), "not the pinned firmware");
  EXPECT_EQ(CauseOf(good_path, TFirmwarePin{69999, Sha(good)}), "not the pinned firmware");

  TFirmwareFacts facts = CheckFirmware(good_path, {});
  EXPECT_EQ(facts.Size, 70000);
  EXPECT_EQ(facts.Sha256, Sha(good));
  // No pin was given, so the facts are not marked as pinned.
  EXPECT_FALSE(facts.Pinned);
}

#ifdef _WIN32
TEST_F(FirmwareTest, AFileAnotherProgramHoldsExclusivelyIsInUse) {
  std::string path = Put("VIDorud.bin", std::string(1000, 'f'));
  // A share mode of 0 opens the file exclusively, as another program holding it would.
  HANDLE held = ::CreateFileW(fs::path(path).wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CauseOf(path), "in use by another program");
  ::CloseHandle(held);
  // Once the handle is closed, the same file is accepted.
  EXPECT_EQ(CauseOf(path), "");
}

TEST_F(FirmwareTest, NoOneWritesTheFileWhileItIsSent) {
  std::string path = Put("VIDorud.bin", std::string(1000, 'f'));
  TCheckedFirmwareStream stream(CheckFirmware(path, {}));
  HANDLE writer = ::CreateFileW(fs::path(path).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Even a writer that offers read and write sharing is expected to be refused while the checked
  // stream is open.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
}
#endif

TEST_F(FirmwareTest, TheStreamSendsOnlyTheCheckedBytes) {
  struct Case {
    const char* name;
    std::string replaced;  // the file's bytes once the check is done
    bool sent_whole;
  };
  const std::string checked(5000, 'a');
  const Case cases[] = {
      {"unchanged", checked, true},
      {"one byte changed", std::string(4999, 'a') + "b", false},
      {"shorter", std::string(4000, 'a'), false},
      {"longer", checked + "z", false},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly checked 5000-byte file, then swaps in its bytes after the
    // check.
    std::string path = Put("VIDorud.bin", checked);
    TFirmwareFacts facts = CheckFirmware(path, {});
    Put("VIDorud.bin", c.replaced);
    std::string sent;
    bool failed = false;
    try {
      TCheckedFirmwareStream stream(facts);
      char buffer[512];
      // Reads 512-byte blocks until Read returns 0. The 5000 bytes arrive as nine full blocks and
      // a last block of 392.
      for (int64_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) sent.append(buffer, static_cast<size_t>(n));
    } catch (const EFirmwareChanged&) {
      failed = true;
    }
    // Only the unchanged file may come through without EFirmwareChanged.
    EXPECT_EQ(!failed, c.sent_whole) << c.name;
    if (c.sent_whole) {
      EXPECT_EQ(sent, checked) << c.name;
    } else {
      // The last block never goes out.
      EXPECT_LT(sent.size(), checked.size()) << c.name;
    }
  }
}

}  // namespace
