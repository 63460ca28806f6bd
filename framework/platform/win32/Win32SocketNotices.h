#pragma once
// Inside the Windows platform layer only: the socket notifications that the
// system posted to the hidden window, handed on by the message wait.
#include "framework/platform/Socket.h"

namespace fw::net::detail {

// Posts, through `poster`, the notifications gathered since the last call.
void DeliverSocketNotices(const TNotifyPoster& poster);

}  // namespace fw::net::detail
