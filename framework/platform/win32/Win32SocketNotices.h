#pragma once
// Inside the Windows platform layer only: the socket notifications that the
// system posted to the hidden window, handed on by the message wait.
#include "framework/platform/Socket.h"

namespace fw::net::detail {

// Posts, through `poster`, the notifications gathered since the last call,
// and 10060 for each connect in asynchronous mode that reached
// kConnectGiveUpMs unanswered.
void DeliverSocketNotices(const TNotifyPoster& poster);
// Milliseconds until the oldest such connect gives up; -1: none is under way.
int MsUntilConnectGiveUp();

}  // namespace fw::net::detail
