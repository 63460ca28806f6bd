#pragma once
// Inside the Linux socket layer only: what its files share. The native
// address records, failures from errno, and the bookkeeping of the
// asynchronous mode that the plain calls keep up to date (LinuxAsyncSelect.cpp).
#include <netinet/in.h>

#include "framework/platform/Socket.h"
#include "framework/platform/common/SocketCommon.h"

namespace fw::net::detail {

// Sets the last error from errno; returns SOCKET_ERROR.
int FailErrno();
sockaddr_in ToNative(const TSockAddrIn& a);
TSockAddrIn FromNative(const sockaddr_in& n);
bool PeerIsConnected(TSocket s);
// The pending error of the socket (SO_ERROR) as an errno value.
int SocketError(TSocket s);

// Asynchronous mode: the next burst of data (or room to write) is notified
// again; a connect was started (or completed at once); the socket is closed.
void RearmRead(TSocket s);
void RearmWrite(TSocket s);
void NoteConnectStarted(TSocket s);
void ForgetAsync(TSocket s);

}  // namespace fw::net::detail
