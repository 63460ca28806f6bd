/*
 * Holds the single process-wide socket binding from Instance(). Join counts engine objects and
 * stores the load result, and ReadSetting reports the read-only Winsock settings from that state.
 */
#include "telnet/engine/WinsockBinding.h"

#include "framework/platform/Socket.h"

namespace tn {

TWinsockBinding& TWinsockBinding::Instance() {
  static TWinsockBinding binding;
  return binding;
}

void TWinsockBinding::Join() {
  // The post-increment means only the call that finds the count at zero tries the load. Later
  // joins keep the first load's error code.
  if (users_++ == 0) load_error_ = fw::net::LoadSocketLibrary();
}

bool TWinsockBinding::ReadSetting(const std::string& lower_name, std::string& value) const {
  // The figures a Winsock 1.1 start-up reports; the framework's sockets have
  // the same limits in practice.
  if (lower_name == "winsockloaded") {
    value = Loaded() ? "True" : "False";
  } else if (lower_name == "winsockinfo") {
    value = "Winsock 1.1 interface over the framework's sockets";
  } else if (lower_name == "winsockmaxdatagramsize") {
    value = "65467";
  } else if (lower_name == "winsockmaxsockets") {
    value = "32767";
  } else if (lower_name == "winsockpath") {
    value = path_;
  } else if (lower_name == "winsockstatus") {
    value = Loaded() ? "Running" : "Could not load Winsock DLL.";
  } else {
    return false;
  }
  return true;
}

}  // namespace tn
