#pragma once
// The engine behind its by-number boundary: properties, methods and settings
// by number and name, each returning a result code, on one Telnet
// connection. The entry points of EngineApi call these.
//
// Legal call order: the object belongs to the thread that made it; the
// application object must exist while it lives.
#include <cstdint>
#include <string>

#include "telnet/engine/EngineTypes.h"
#include "telnet/engine/TelnetConnection.h"

namespace tn {

class TTelnetEngine : public TTelnetConnection {
 public:
  TTelnetEngine(TEngineCallback callback, void* context);

  int Set(int id, int index, intptr_t value, int length);
  intptr_t Get(int id, int index, int* length);
  int Do(int method, int argc, intptr_t* argv, int* lengths);

 private:
  // Properties.
  int SetProperty(int id, intptr_t value, int length);
  intptr_t GetProperty(int id);
  intptr_t ReturnText(const std::string& text);
  int SetRemoteHost(const std::string& text);
  int SetRemotePort(intptr_t port);
  int SetFirewallHost(const std::string& text);
  int SetLocalHost(const std::string& text);
  int SetLocalPort(intptr_t port);
  int SetConnectionActive(bool active);
  void SetTimeout(intptr_t seconds);

  // Settings.
  int ApplySetting(const std::string& setting, std::string& reply);
  int WriteSetting(const std::string& name, const std::string& value);
  int ReadSetting(const std::string& name, std::string& reply);
  int SetLineLength(const std::string& value);

  int Connect(const char* host);

  std::string get_text_;       // text handed out by Get, valid until the next call
  std::string setting_reply_;  // reply of ApplySetting, likewise
};

}  // namespace tn
