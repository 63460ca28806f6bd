#pragma once
// The engine's process-wide binding to the socket layer. The sockets are the
// framework's (always present), so the binding only counts the engine objects
// that use it and answers the "Winsock..." settings.
#include <string>

namespace tn {

class TWinsockBinding {
 public:
  static TWinsockBinding& Instance();

  void Join() { ++users_; }
  void Leave() {
    if (users_ > 0) --users_;
  }
  int Users() const { return users_; }
  bool Loaded() const { return users_ > 0; }

  const std::string& Path() const { return path_; }
  // Answers one of the read-only "Winsock..." settings; false for other names.
  bool ReadSetting(const std::string& lower_name, std::string& value) const;

 private:
  int users_ = 0;
  std::string path_ = "WSOCK32.DLL";
};

}  // namespace tn
