#pragma once
// A received file under construction in the store folder. It is written under
// a hidden temporary name and renamed to its own name only by Commit, so the
// store never shows a partial upload; an uncommitted file is removed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace modemsim {

class StoredFile {
 public:
  // Raises EStoreError when the temporary file cannot be created.
  StoredFile(const std::filesystem::path& folder, const std::string& name);
  ~StoredFile();
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;

  void Write(const uint8_t* data, size_t length);  // EStoreError on failure
  void Commit();                                   // EStoreError on failure
  uint64_t Size() const { return size_; }
  const std::filesystem::path& FinalPath() const { return final_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::filesystem::path final_;
  std::filesystem::path temp_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  uint64_t size_ = 0;
  bool committed_ = false;
};

}  // namespace modemsim
