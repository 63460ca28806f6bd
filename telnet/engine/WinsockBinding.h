#pragma once
// The engine's process-wide binding to the socket layer. The sockets are the
// framework's (on Windows loaded at run time), so the binding counts the
// engine objects that use it, loads the library for the first, and answers
// the "Winsock..." settings.
#include <string>

namespace tn {

class TWinsockBinding {
 public:
  static TWinsockBinding& Instance();

  // Counts an engine object in; the first one loads the platform's socket
  // library where it is loaded at run time.
  void Join();
  void Leave() {
    if (users_ > 0) --users_;
  }
  int Users() const { return users_; }
  bool Loaded() const { return users_ > 0 && load_error_ == 0; }

  const std::string& Path() const { return path_; }
  // Answers one of the read-only "Winsock..." settings; false for other names.
  bool ReadSetting(const std::string& lower_name, std::string& value) const;

 private:
  int users_ = 0;
  int load_error_ = 0;  // the system's code when the library failed to load
  std::string path_ = "WSOCK32.DLL";
};

}  // namespace tn
