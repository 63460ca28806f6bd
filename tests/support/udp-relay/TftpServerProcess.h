#pragma once
// A real TFTP server (tftpd-hpa or atftpd) started on 127.0.0.1 with a free
// port and its own temporary directory; stopped and cleaned up with the object.
#include <string>
#include <vector>

namespace uwtest {

enum class TServerKind { TftpdHpa, Atftpd };

class TftpServerProcess {
 public:
  explicit TftpServerProcess(TServerKind kind);
  ~TftpServerProcess();
  TftpServerProcess(const TftpServerProcess&) = delete;
  TftpServerProcess& operator=(const TftpServerProcess&) = delete;

  int Port() const { return port_; }
  const std::string& Directory() const { return directory_; }
  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }
  // Whether the server program is installed at all.
  static bool Available(TServerKind kind);
  static const char* Name(TServerKind kind);

 private:
  // One try on a fresh port; false (and nothing left running) when the
  // server did not come up.
  bool Start(TServerKind kind);
  int pid_ = -1;
  int port_ = 0;
  std::string directory_;
};

// Helpers shared by the tests and the benchmark.
std::string MakeTempDirectory(const std::string& prefix);
void RemoveDirectory(const std::string& path);
std::string Sha256OfFile(const std::string& path);
// Runs a program with arguments, output discarded; returns its exit status
// or -1 when it ran longer than timeout_ms and was killed.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               int timeout_ms, const std::string& stdin_text = {});

}  // namespace uwtest
