#pragma once
// The engine's boundary: handle, host callback and the numeric ids of its
// properties, methods and events. Everything crosses it as pointer-sized
// values so the component needs nothing but these numbers.
#include <cstdint>

#include "telnet/core/TelnetCodes.h"

namespace tn {

using TEngineHandle = uintptr_t;  // 0: no engine

// Host callback: (context, event id, argument count, arguments, lengths).
// Its result is ignored.
using TEngineCallback = int (*)(void* context, int event_id, int argc, const intptr_t* argv,
                                const int* lengths);

enum TEngineProperty : int {
  piReceiveEnabled = 1,
  piLastSendCount = 2,
  piCommandToSend = 3,
  piConnectionActive = 4,
  piOutgoingData = 5,
  piRequestDont = 6,
  piRequestDo = 7,
  piOutgoingSubOption = 8,
  piFirewallHost = 9,
  piFirewallPassword = 10,
  piFirewallPort = 11,
  piFirewallType = 12,
  piFirewallUser = 13,
  piKeepAlive = 14,
  piLinger = 15,
  piLocalHost = 16,
  piLocalPort = 17,
  piRemoteHost = 18,
  piRemotePort = 19,
  piTimeout = 20,
  piTransparent = 21,
  piOutgoingUrgentData = 22,
  piRequestWill = 23,
  piRequestWont = 24,
};

enum TEngineMethod : int {
  miApplySetting = 1,
  miConnect = 2,
  miDisconnect = 3,
  miProcessEvents = 4,
  miSend = 5,
};

enum TEngineEvent : int {
  eiCommand = 1,
  eiConnected = 2,
  eiConnectionStatus = 3,
  eiDataIn = 4,
  eiDisconnected = 5,
  eiDo = 6,
  eiDont = 7,
  eiError = 8,
  eiReadyToSend = 9,
  eiSubOption = 10,
  eiWill = 11,
  eiWont = 12,
};

enum TTelnetFirewallTypes : int { fwNone = 0, fwTunnel = 1, fwSOCKS4 = 2, fwSOCKS5 = 3 };

// The private window message that carries socket notifications.
constexpr uint32_t kSocketMessage = 0x0400 + 101;  // 1125

}  // namespace tn
