/*
 * Each event's arguments are packed into small stack arrays and passed to the host callback
 * through Fire, which does nothing once Silence has cleared the callback. Codes go as values with
 * length 0. Texts go as pointer and length, and stay valid only for the call.
 */
#include "telnet/engine/EngineEvents.h"

#include <cstring>

namespace tn {

void TEngineEvents::Fire(int event, int argc, const intptr_t* argv, const int* lengths) const {
  if (callback_) callback_(context_, event, argc, argv, lengths);
}

void TEngineEvents::FireCode(int event, int code) const {
  intptr_t argv[1] = {code};
  int lengths[1] = {0};
  Fire(event, 1, argv, lengths);
}

void TEngineEvents::FireCodeText(int event, int code, const std::string& text) const {
  intptr_t argv[2] = {code, reinterpret_cast<intptr_t>(text.c_str())};
  int lengths[2] = {0, static_cast<int>(text.size())};
  Fire(event, 2, argv, lengths);
}

void TEngineEvents::FireStatus(const char* what, int code, const std::string& description) const {
  intptr_t argv[3] = {reinterpret_cast<intptr_t>(what), code,
                      reinterpret_cast<intptr_t>(description.c_str())};
  int lengths[3] = {static_cast<int>(std::strlen(what)), 0, static_cast<int>(description.size())};
  Fire(eiConnectionStatus, 3, argv, lengths);
}

void TEngineEvents::FireBytes(int event, uint8_t* data, size_t length) const {
  // A NUL after the bytes for the call only.
  uint8_t saved = data[length];
  // The byte written here is the writable one past the data; it is restored after the callback so
  // the caller's buffer is unchanged.
  data[length] = 0;
  intptr_t argv[1] = {reinterpret_cast<intptr_t>(data)};
  int lengths[1] = {static_cast<int>(length)};
  Fire(event, 1, argv, lengths);
  data[length] = saved;
}

}  // namespace tn
