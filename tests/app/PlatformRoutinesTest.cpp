// The runtime file routines and the shell's program start that the form
// uses: error codes and texts, and where a program is looked for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/platform/FileRoutines.h"
#include "framework/platform/Shell.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A scratch folder named by the process id, emptied when made and removed with all it holds when
// destroyed; emptying first clears anything left under the same name.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("uw-routines-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& bytes, bool runnable = false) {
  // The temporary stream writes in binary mode and closes at the end of the statement, before the
  // permissions change.
  std::ofstream(path, std::ios::binary) << bytes;
  // A runnable file gets read, write and execute for its owner, so it can be started as a program.
  if (runnable) fs::permissions(path, fs::perms::owner_all);
}

struct OpenCase {
  const char* name;
  const char* path;  // under the folder
  int code;
  const char* text;
};
// Its name, where ctest and gtest print the case.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class FileOpenErrors : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FileOpenErrors, RaiseTheRuntimeCodeAndText) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  fw::TUntypedFile file;
  try {
    // Reset on a bad path must throw EInOutError; reaching FAIL means the open succeeded.
    file.Reset((dir.Path() / GetParam().path).string(), fw::fmOpenRead);
    FAIL() << "opened";
  } catch (const fw::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, GetParam().code);
    EXPECT_EQ(e.Message(), GetParam().text);
  }
  // A failed open leaves the file closed.
  EXPECT_FALSE(file.IsOpen());
}

// Codes 2, 3 and 5 with their texts: no such file, no such folder on the way, and a path that
// names a folder.
INSTANTIATE_TEST_SUITE_P(Runtime, FileOpenErrors,
                         ::testing::Values(OpenCase{"Missing", "VIDorud.bin", 2, "File not found"},
                                           OpenCase{"MissingFolder", "none/VIDorud.bin", 3, "Path not found"},
                                           OpenCase{"Folder", "folder", 5, "File access denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileRoutines, SizeOfAnOpenFileAndErrorsOnAClosedOne) {
  TempDir dir;
  WriteFile(dir.Path() / "f", std::string(2500, 'x'));
  fw::TUntypedFile file;
  file.Reset((dir.Path() / "f").string(), fw::fmOpenRead);
  EXPECT_EQ(file.FileSize(), 2500);
  file.CloseFile();
  try {
    // Sizing a closed file must throw, with code 103.
    file.FileSize();
    FAIL() << "sized a closed file";
  } catch (const fw::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 103);
    EXPECT_EQ(e.Message(), "File not open");
  }
  WriteFile(dir.Path() / "empty", "");
  // An empty file opens for reading and writing and reports size 0.
  file.Reset((dir.Path() / "empty").string(), fw::fmOpenReadWrite);
  EXPECT_EQ(file.FileSize(), 0);
}

// Each test gets its own working directory and PATH, restored in TearDown; dir_ is built before
// SetUp and removed after TearDown, once the working directory has left it.
class ShellSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // getenv gives null when PATH is unset, which is saved as an empty string.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(dir_.Path() / "cwd");
    fs::create_directories(dir_.Path() / "bin");
    fs::current_path(dir_.Path() / "cwd");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    ::setenv("PATH", old_path_.c_str(), 1);
  }
  void SetPath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  TempDir dir_;
  fs::path old_cwd_;
  std::string old_path_;
};

// A program dropped in the working directory is not started, whatever PATH
// says about ".".
TEST_F(ShellSearch, NeverTheWorkingDirectoryAlone) {
  const std::string name = "uw-restart-" + std::to_string(::getpid()) + ".exe";
  WriteFile(dir_.Path() / "cwd" / name, "#!/bin/sh\n", true);
  // An explicit dot, an empty entry and a relative entry: none of them may reach the program in
  // the working directory.
  SetPath(".::bin");
  EXPECT_EQ(fw::FindProgram(name), "");
  // ShellExecute returns 2 when it finds no program to start.
  EXPECT_EQ(fw::ShellExecute(0, "open", name, "", "", fw::SW_SHOW), 2);
  SetPath((dir_.Path() / "bin").string());
  WriteFile(dir_.Path() / "bin" / name, "#!/bin/sh\n", true);
  EXPECT_EQ(fw::FindProgram(name), (dir_.Path() / "bin" / name).string());
}

TEST_F(ShellSearch, TheProgramsOwnFolderComesBeforePath) {
  const std::string name = "uw-own-folder-" + std::to_string(::getpid()) + ".exe";
  // The program is written into the folder fw::ProgramFolder reports, and a copy with the same
  // name goes into the PATH folder.
  const fs::path own = fs::path(fw::ProgramFolder()) / name;
  ASSERT_FALSE(fw::ProgramFolder().empty());
  WriteFile(own, "#!/bin/sh\n", true);
  WriteFile(dir_.Path() / "bin" / name, "#!/bin/sh\n", true);
  SetPath((dir_.Path() / "bin").string());
  EXPECT_EQ(fw::FindProgram(name), own.string());
  // Once the own-folder copy is gone, the search falls back to PATH.
  fs::remove(own);
  EXPECT_EQ(fw::FindProgram(name), (dir_.Path() / "bin" / name).string());
}

TEST_F(ShellSearch, OpenStartsTheProgramWithoutWaiting) {
  const fs::path mark = dir_.Path() / "ran";
  WriteFile(dir_.Path() / "bin" / "restart.exe", "#!/bin/sh\necho \"$1\" > \"" + mark.string() + "\"\n", true);
  SetPath((dir_.Path() / "bin").string());
  // A result above 32 means the program was started.
  EXPECT_GT(fw::ShellExecute(0, "open", "restart.exe", "now", "", fw::SW_SHOW), 32);
  // The shell makes the redirect's file before echo writes to it: wait for the word, not the file.
  std::string word;
  // Polls up to 100 times at 20 ms, about two seconds, since ShellExecute returns before the
  // script runs.
  for (int i = 0; i < 100 && word.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(mark) >> word;
  }
  EXPECT_EQ(word, "now");
  // Only the "open" verb starts a program; "print" and a program that is missing both give 2.
  EXPECT_EQ(fw::ShellExecute(0, "print", "restart.exe", "", "", fw::SW_SHOW), 2);
  EXPECT_EQ(fw::ShellExecute(0, "open", "absent.exe", "", "", fw::SW_SHOW), 2);
}

}  // namespace
}  // namespace apptest
