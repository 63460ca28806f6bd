/*
 * Runs one outgoing TCP connection on a message-driven socket. The socket reports to a private
 * window, and WindowProc turns each notification into OnRead, OnConnect, OnClose or a
 * ready-to-send event for the host. Received bytes collect in receive_buffer_, and PassOn hands
 * them to the proxy handshake while one runs, otherwise to the Telnet parser, whose findings come
 * back through the Parsed* sink methods. State changes only through Next. ConnectSequence,
 * Disconnect and SendData block by pumping messages in WaitStep, so handlers run inside them, and
 * in_read_ with close_pending_ defers any close asked for during a read until the read path is
 * done.
 */
#include "telnet/engine/TelnetConnection.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "framework/app/Application.h"
#include "telnet/core/ResultText.h"
#include "telnet/engine/WinsockBinding.h"

namespace tn {
namespace net = fw::net;

// ---- life ------------------------------------------------------------------

TTelnetConnection::TTelnetConnection(TEngineCallback callback, void* context)
    : events_(callback, context), parser_(*this) {
  // One spare byte past the line length: reads fill at most size - 1 bytes, so Parse and FireBytes
  // can always write a NUL after a full buffer.
  receive_buffer_.resize(kDefaultLineLength + 1);
  TWinsockBinding::Instance().Join();
  // joined_ makes the Leave in Shutdown happen once, though Shutdown runs again from the
  // destructor.
  joined_ = true;
  // Without an application there is no socket window, and WaitStep returns false at once, so
  // blocking calls end immediately.
  if (fw::Application) {
    socket_window_ = fw::Application->AllocateHWnd(
        [this](uint32_t m, fw::WPARAM w, fw::LPARAM l) { return WindowProc(m, w, l); });
  }
}

TTelnetConnection::~TTelnetConnection() {
  Shutdown();
}

void TTelnetConnection::Shutdown() {
  // shut_down_ together with a depth of zero is what lets WindowProc release the object after its
  // last call.
  shut_down_ = true;
  interrupt_ = true;
  events_.Silence();  // a destroyed object fires nothing
  if (socket_ != net::INVALID_SOCKET) {
    // Notifications are switched off before the socket is closed.
    net::AsyncSelect(socket_, 0, 0, 0);
    net::CloseSocket(socket_);
    socket_ = net::INVALID_SOCKET;
  }
  Transition(TStateEvent::SocketClosed);
  if (socket_window_ != 0 && fw::Application) fw::Application->DeallocateHWnd(socket_window_);
  socket_window_ = 0;
  if (joined_) TWinsockBinding::Instance().Leave();
  joined_ = false;
}

// ---- state -----------------------------------------------------------------

// The one place the connection changes state. Events that do not apply to a
// state leave it as it is.
TTelnetConnection::TState TTelnetConnection::Next(TState state, TStateEvent event) {
  using S = TState;
  switch (event) {
    case TStateEvent::SocketOpened:
      return S::Connecting;
    case TStateEvent::Answered:
      // With a proxy, OnConnect moves Connecting to Connected here, and StartHandshake then moves
      // on to Handshaking within the same notification.
      if (state == S::HandshakeCutOff || state == S::Handshaking) return S::Handshaking;
      return S::Connected;
    case TStateEvent::HandshakeStarted:
      if (state == S::Connected || state == S::Handshaking) return S::Handshaking;
      // A handshake that starts in any other state starts already cut off, so its end leads to
      // Disconnecting rather than Connected.
      return S::HandshakeCutOff;
    case TStateEvent::HandshakeEnded:
      if (state == S::Handshaking) return S::Connected;
      if (state == S::HandshakeCutOff) return S::Disconnecting;
      return state;
    case TStateEvent::Disconnected:
      if (state == S::Connected) return S::Disconnecting;
      // A disconnect during the handshake is remembered; the following HandshakeEnded then gives
      // Disconnecting.
      if (state == S::Handshaking) return S::HandshakeCutOff;
      return state;
    case TStateEvent::SocketClosed:
      return S::Closed;
  }
  return state;
}

// ---- error text ------------------------------------------------------------

void TTelnetConnection::TErrorText::Assign(const std::string& text) {
  // Strictly less than the buffer size, so the terminating NUL copied with the text always fits.
  if (text.size() < sizeof(inline_)) {
    std::memcpy(inline_, text.c_str(), text.size() + 1);
    long_.clear();
  } else {
    long_ = text;
  }
}

void TTelnetConnection::SetError(const std::string& text) {
  error_.Assign(text);
  // Counts every error set, even one with the same text as the last.
  ++error_serial_;
}

int TTelnetConnection::Fail(int code, const std::string& text) {
  SetError(text);
  return code;
}

// ---- addresses and socket options ------------------------------------------

int TTelnetConnection::Resolve(const std::string& text, uint32_t& address) {
  address = 0;
  // Empty text gives address 0 and no error; StartConnection then refuses it with code 102.
  if (text.empty()) return 0;
  uint32_t dotted = net::InetAddr(text);
  // 0xFFFFFFFF is taken as "not a dotted address", and the text goes on to a name lookup.
  if (dotted != 0xFFFFFFFFu) {
    address = dotted;
    return 0;
  }
  address = net::GetHostByName(text);
  if (address != 0) return 0;
  int code = net::WSAGetLastError();
  // With Winsock not initialised the failure is not reported here; the zero address is refused
  // later as code 102.
  if (code == net::WSANOTINITIALISED) return 0;
  // A failed lookup with no error code set is reported as host not found.
  return code != 0 ? code : net::WSAHOST_NOT_FOUND;
}

void TTelnetConnection::SetReceiveEnabled(bool enabled) {
  receive_enabled_ = enabled;
  // The socket layer notifies a burst once; a read notification ignored while
  // receiving was off would otherwise never come back.
  if (enabled && IsConnected() && fw::Application)
    fw::Application->PostMessage(socket_window_, kSocketMessage, static_cast<fw::WPARAM>(socket_),
                                 net::FD_READ);
}

int TTelnetConnection::ApplySocketOption(int option, bool on) {
  if (socket_ == net::INVALID_SOCKET) return 0;
  int rc;
  if (option == net::SO_LINGER_) {
    // Linger off means an abortive close: SO_LINGER on with a time of 0.
    net::TLinger l{static_cast<uint16_t>(on ? 0 : 1), 0};
    rc = net::SetSockOpt(socket_, net::SOL_SOCKET_, option, &l, sizeof(l));
  } else {
    int v = on ? 1 : 0;
    rc = net::SetSockOpt(socket_, net::SOL_SOCKET_, option, &v, sizeof(v));
  }
  // 0 on success, otherwise the Winsock code of the failed call.
  return rc == 0 ? 0 : net::WSAGetLastError();
}

// ---- connecting ------------------------------------------------------------

int TTelnetConnection::ConnectSequence() {
  interrupt_ = false;
  // Already connected counts as success; no second connection is made.
  if (state_ == TState::Connected) return 0;
  connection_result_ = 0;
  // Notifications that arrive during the wait are read once it is over.
  receive_enabled_ = false;
  int code = StartConnection();
  if (code != 0) {
    receive_enabled_ = true;
    return code;
  }
  // Ends at Connected (with a proxy, only after the handshake ends) or when OnConnect or
  // FailHandshake sets connection_result_.
  while (state_ != TState::Connected && connection_result_ == 0) {
    // A handler run by the wait may have closed the socket (Disconnect).
    if (socket_ == net::INVALID_SOCKET || !WaitStep(10)) {
      // WaitStep has already set "Interrupted." or "Timeout." as the error text.
      CloseConnection(0);
      return rcInterrupted;
    }
  }
  SetReceiveEnabled(true);
  // For code 118, Describe gives the proxy's own failure text.
  if (connection_result_ != 0) return Fail(connection_result_, Describe(connection_result_));
  return 0;
}

int TTelnetConnection::StartConnection() {
  error_.Clear();
  connection_failure_.clear();
  close_pending_ = false;
  disconnection_code_ = 0;
  receive_size_ = 0;
  if (socket_ != net::INVALID_SOCKET)
    return Fail(rcAlreadyConnected,
                "Already connected. If you want to reconnect, close the current connection first.");
  // With a proxy the socket connects to the firewall host; the remote host and port go to the
  // proxy in the handshake.
  uint32_t address = Firewalled() ? firewall_address_ : remote_address_;
  int port = Firewalled() ? firewall_port_ : remote_port_;
  if (address == 0)
    return Fail(rcInvalidAddress, Firewalled() ? "The FirewallHost address is invalid (0.0.0.0)."
                                               : "The RemoteHost address is invalid (0.0.0.0).");
  if (port == 0)
    return Fail(rcInvalidPort,
                Firewalled()
                    ? "The FirewallPort is invalid (0)."
                    : "RemotePort can't be zero. Please specify a valid service port number.");
  // No socket is open at this point, so the state becomes Closed.
  Transition(TStateEvent::SocketClosed);  // no socket: nothing of the last connection left
  // A deadline left over from the last connection would end this one's
  // first wait at once.
  deadline_set_ = false;
  parser_.Reset();  // a sequence cut off by the last connection must not eat this one's data
  net::TSocket s = net::Socket(net::AF_INET_, net::SOCK_STREAM_, 0);
  if (s == net::INVALID_SOCKET) return net::WSAGetLastError();
  socket_ = s;
  Transition(TStateEvent::SocketOpened);
  // Closes the half-made socket and resets the state before returning the code.
  auto fail = [this](int code) {
    CloseAndReset();
    return code;
  };
  if (net::Bind(s, net::MakeAddress(local_address_, static_cast<uint16_t>(local_port_))) != 0)
    return fail(net::WSAGetLastError());
  int code = ApplySocketOption(net::SO_KEEPALIVE_, keep_alive_);
  if (code == 0) code = ApplySocketOption(net::SO_LINGER_, linger_);
  if (code != 0) return fail(code);
  // Sizes of 2048 or less leave the socket layer's default; a failed SetSockOpt is ignored.
  if (in_buffer_size_ > 2048)
    net::SetSockOpt(s, net::SOL_SOCKET_, net::SO_RCVBUF_, &in_buffer_size_, sizeof(int));
  if (out_buffer_size_ > 2048)
    net::SetSockOpt(s, net::SOL_SOCKET_, net::SO_SNDBUF_, &out_buffer_size_, sizeof(int));
  ApplySocketOption(net::SO_OOBINLINE_, true);
  // Notifications are registered before Connect, so FD_CONNECT cannot be missed.
  if (net::AsyncSelect(s, socket_window_, kSocketMessage,
                       net::FD_READ | net::FD_WRITE | net::FD_CONNECT | net::FD_CLOSE) != 0)
    return fail(net::WSAGetLastError());
  if (net::Connect(s, net::MakeAddress(address, static_cast<uint16_t>(port))) != 0) {
    int err = net::WSAGetLastError();
    // WSAEWOULDBLOCK is the normal answer on a non-blocking socket; the outcome arrives later as
    // FD_CONNECT.
    if (err != net::WSAEWOULDBLOCK) return fail(err);
  }
  return 0;
}

int TTelnetConnection::Disconnect() {
  // Timeout 0 closes without waiting.
  if (timeout_ms_ == 0) return CloseConnection(0);
  if (!IsConnected()) return 0;
  int code = CloseConnection(0);
  if (close_pending_) return code;  // asked from inside a handler: closes when it returns
  while (IsConnected() && disconnection_code_ == 0) {
    if (!WaitStep(10)) return rcInterrupted;
  }
  return code;
}

// Pumps at most one message per call, or sleeps up to max_sleep_ms when none is queued. It returns
// false on interrupt, quit, WM_CLOSE, a vanished socket window or a passed deadline.
bool TTelnetConnection::WaitStep(int max_sleep_ms) {
  auto interrupted = [this] {
    interrupt_ = false;
    SetError("Interrupted.");
    return false;
  };
  if (interrupt_) return interrupted();
  fw::TApplication* app = fw::Application;
  if (!app) return false;
  fw::TMsg msg;
  if (app->PeekMessage(msg, fw::PM_REMOVE)) {
    // A message that RepostQuitForOuterLoop takes ends the wait without being dispatched.
    if (fw::RepostQuitForOuterLoop(*app, msg)) return false;
    app->TranslateMessage(msg);
    app->DispatchMessage(msg);
    if (msg.message == fw::WM_CLOSE || !app->IsWindow(socket_window_)) return false;
  } else if (max_sleep_ms > 0) {
    app->WaitMessage(max_sleep_ms);
  }
  if (interrupt_) return interrupted();
  if (PastDeadline()) {
    SetError("Timeout.");
    return false;
  }
  return app->IsWindow(socket_window_);
}

void TTelnetConnection::ArmDeadline() {
  if (timeout_ms_ == 0) {
    deadline_set_ = false;
    return;
  }
  // Otherwise every activity pushes the deadline on: timeout 5000 armed at tick 1000 gives 6000,
  // and a receive at tick 4000 moves it to 9000.
  if (absolute_timeout_ && deadline_set_) return;  // measured from the first activity
  deadline_ = fw::TApplication::GetTickCount() + static_cast<uint32_t>(timeout_ms_);
  deadline_set_ = true;
}

bool TTelnetConnection::PastDeadline() const {
  // The signed difference survives the tick counter wrapping: deadline 0x10 with the tick at
  // 0xFFFFFFF0 gives -32, which is not past.
  return deadline_set_ && static_cast<int32_t>(fw::TApplication::GetTickCount() - deadline_) > 0;
}

// ---- notifications ---------------------------------------------------------

fw::LRESULT TTelnetConnection::WindowProc(uint32_t message, fw::WPARAM wparam, fw::LPARAM lparam) {
  // Leftover notifications of a closed or different socket are dropped.
  if (message != kSocketMessage || socket_ == net::INVALID_SOCKET ||
      static_cast<net::TSocket>(wparam) != socket_)
    return 0;
  // The low word holds the event and the high word the error, as the socket layer packs them.
  auto event = static_cast<int>(static_cast<uintptr_t>(lparam) & 0xFFFF);
  auto error = static_cast<int>((static_cast<uintptr_t>(lparam) >> 16) & 0xFFFF);
  Enter();
  HandleSocketEvent(event, error);
  Leave();
  // Destroyed by a handler meanwhile: nothing of this object may be touched
  // after the release.
  if (depth_ == 0 && shut_down_ && release_) release_(this);
  return 0;
}

void TTelnetConnection::HandleSocketEvent(int event, int error) {
  switch (event) {
    case net::FD_READ:
      OnRead();
      break;
    case net::FD_WRITE:
      ready_to_send_ = true;
      events_.Fire(eiReadyToSend, 0, nullptr, nullptr);
      break;
    case net::FD_CONNECT:
      OnConnect(error);
      break;
    case net::FD_CLOSE:
      OnClose(error);
      break;
    default:
      break;
  }
}

void TTelnetConnection::OnRead() {
  // During a handshake, reads go on even with receiving disabled. in_read_ stops a read
  // notification, dispatched while a handler pumps messages, from re-entering the read path.
  if ((!receive_enabled_ && !InHandshake()) || in_read_) return;
  in_read_ = true;
  ReadPending(TReadMode::DrainAll);
  EndRead();
}

void TTelnetConnection::EndRead() {
  in_read_ = false;
  // A close asked for by a handler that the read path did not get to (it
  // stopped early) is carried out now.
  if (close_pending_) {
    close_pending_ = false;
    CloseConnection(pending_close_code_);
  }
}

void TTelnetConnection::OnConnect(int error) {
  Transition(TStateEvent::Answered);
  ApplySocketOption(net::SO_OOBINLINE_, true);
  if (error == 0) {
    ConnectionComplete();
    return;
  }
  // A failed connect moves Connected on to Disconnecting before the socket is closed.
  Transition(TStateEvent::Disconnected);
  if (Firewalled()) FireStatus("Firewall connection failed.", error);
  connection_result_ = error;
  // The host learns of the failure through eiConnected with a nonzero code, and connection_result_
  // ends the wait in ConnectSequence.
  events_.FireCodeText(eiConnected, error, Describe(error));
  CloseAndReset();
}

void TTelnetConnection::ConnectionComplete() {
  if (Firewalled()) {
    StartHandshake();
    return;
  }
  FireStatus("Remote host connection complete.", 0);
  events_.FireCodeText(eiConnected, 0, "OK");
}

void TTelnetConnection::OnClose(int error) {
  if (in_read_) {
    // Inside the read path: the close runs when that path resumes.
    close_pending_ = true;
    pending_close_code_ = error;
    return;
  }
  in_read_ = true;
  // Data still queued before the close is read and passed on until recv returns 0 or an error.
  ReadPending(TReadMode::UntilClosed);
  in_read_ = false;
  close_pending_ = false;
  if (InHandshake()) {
    // The handshake object decides how an early close ends it; CloseConnection is not called here.
    ApplyHandshake(handshake_state_.Closed());
    return;
  }
  CloseConnection(error);
}

// ---- reading and closing ---------------------------------------------------

void TTelnetConnection::ReadPending(TReadMode mode) {
  int reads = 0;
  for (;;) {
    // Checked on every pass because a handler may have closed the socket, turned receiving off or
    // interrupted.
    if (socket_ == net::INVALID_SOCKET || (!receive_enabled_ && !InHandshake()) || interrupt_) return;
    // In DrainAll mode the block read on the previous pass is handed on here, after the checks
    // above.
    PassOn();
    // A close asked for by a handler during PassOn is carried out as soon as the handler returns.
    if (mode == TReadMode::DrainAll && close_pending_) {
      in_read_ = false;
      close_pending_ = false;
      CloseConnection(pending_close_code_);
      return;
    }
    if (socket_ == net::INVALID_SOCKET) return;
    // Caps how long one notification keeps reading; data left over is announced again by the
    // socket layer.
    if (mode == TReadMode::DrainAll && reads == kMaxReadsPerNotification) return;
    size_t capacity = receive_buffer_.size() - 1;
    int n = net::Recv(socket_, receive_buffer_.data() + receive_size_,
                      static_cast<int>(capacity - receive_size_), 0);
    ++reads;
    if (n > 0) {
      receive_size_ += static_cast<size_t>(n);
      if (mode == TReadMode::DrainAll) continue;
      // UntilClosed and SingleRead hand each block on at once; SingleRead stops after its first
      // block.
      PassOn();
      if (mode == TReadMode::SingleRead) return;
      continue;
    }
    // recv returning 0 means the peer closed. Only DrainAll closes here; the other modes leave the
    // close to their caller.
    if (n == 0) {
      in_read_ = false;
      if (mode == TReadMode::DrainAll) {
        close_pending_ = false;
        CloseConnection(pending_close_code_);
      }
      return;
    }
    int code = net::WSAGetLastError();
    // These codes end the read quietly; any other code fires eiError.
    if (code == net::WSAEWOULDBLOCK || code == net::WSAENOTSOCK || code == net::WSAECONNABORTED ||
        code == net::WSAECONNRESET)
      return;
    events_.FireCodeText(eiError, code, "socket error in recv: " + std::to_string(code));
    return;
  }
}

void TTelnetConnection::PassOn() {
  if (receive_size_ == 0) return;
  size_t n = receive_size_;
  // The size is cleared before handing on, so a nested read run by a handler does not pass the
  // same bytes twice.
  receive_size_ = 0;
  if (InHandshake()) {
    // While the handshake runs, the bytes are proxy replies and never reach the Telnet parser.
    ApplyHandshake(handshake_state_.Received(receive_buffer_.data(), n));
    return;
  }
  parser_.Parse(receive_buffer_.data(), n);
  // Received data moves a relative deadline on.
  ArmDeadline();
}

int TTelnetConnection::CloseConnection(int code) {
  if (socket_ == net::INVALID_SOCKET) return CloseAndReset();
  // Notifications are stopped before anything else, so no new event arrives while closing.
  net::AsyncSelect(socket_, 0, 0, 0);
  // Inside the read path the close is only recorded; EndRead or ReadPending carries it out later
  // with this code.
  if (in_read_) {
    close_pending_ = true;
    pending_close_code_ = code;
    return 0;
  }
  disconnection_code_ = code;
  if (receive_enabled_) {
    // Data already waiting is delivered before the connection ends; the
    // in-read flag defers a close asked for by a handler meanwhile.
    in_read_ = true;
    ReadPending(TReadMode::SingleRead);
    in_read_ = false;
  }
  // A handler run during the final read may already have closed the socket.
  if (socket_ == net::INVALID_SOCKET) return 0;
  // eiDisconnected fires only for an established connection, after the status events.
  if (IsConnected()) {
    Transition(TStateEvent::Disconnected);
    if (Firewalled()) FireStatus("Firewall host disconnected.", code);
    FireStatus("Remote host disconnected.", code);
    events_.FireCodeText(eiDisconnected, code, Describe(code));
  }
  return CloseAndReset();
}

int TTelnetConnection::CloseAndReset() {
  int code = 0;
  if (socket_ != net::INVALID_SOCKET) {
    net::AsyncSelect(socket_, 0, 0, 0);
    if (net::CloseSocket(socket_) != 0) code = net::WSAGetLastError();
    RenewSocketWindow();
  }
  socket_ = net::INVALID_SOCKET;
  Transition(TStateEvent::SocketClosed);
  last_send_count_ = 0;
  in_read_ = false;
  close_pending_ = false;
  // Receiving is turned back on, so the next connection starts with it on.
  receive_enabled_ = true;
  return code;
}

// The platform reuses socket numbers: notifications of the closed socket still
// queued would be taken for the next connection's. A fresh window drops them.
void TTelnetConnection::RenewSocketWindow() {
  fw::TApplication* app = fw::Application;
  if (!app || socket_window_ == 0 || !app->IsWindow(socket_window_)) return;
  app->DeallocateHWnd(socket_window_);
  socket_window_ = app->AllocateHWnd(
      [this](uint32_t m, fw::WPARAM w, fw::LPARAM l) { return WindowProc(m, w, l); });
}

// ---- proxy handshakes ------------------------------------------------------

void TTelnetConnection::StartHandshake() {
  Transition(TStateEvent::HandshakeStarted);
  FireStatus("Firewall connection complete.", 0);
  TProxySettings settings;
  settings.FirewallType = firewall_type_;
  settings.RemoteHost = remote_host_;
  settings.RemotePort = remote_port_;
  settings.User = firewall_user_;
  settings.Password = firewall_password_;
  // The handshake calls this when it needs the remote host as an address; Resolve's Winsock code
  // comes back through error.
  ApplyHandshake(handshake_state_.Start(settings, [this](const std::string& host, int& error) {
    uint32_t address = 0;
    error = Resolve(host, address);
    return address;
  }));
}

void TTelnetConnection::ApplyHandshake(const THandshakeResult& result) {
  // A result that arrives after the handshake has ended or been cut off is ignored.
  if (!InHandshake()) return;
  if (!result.Send.empty() && socket_ != net::INVALID_SOCKET) {
    int n = net::Send(socket_, result.Send.data(), static_cast<int>(result.Send.size()), 0);
    if (n != static_cast<int>(result.Send.size())) {
      // Handshake requests are a few bytes on a fresh connection; a short
      // send means the connection is unusable.
      FailHandshake(ResultText(n < 0 ? net::WSAGetLastError() : net::WSAEWOULDBLOCK));
      return;
    }
    ArmDeadline();
  }
  switch (result.Outcome) {
    case THandshakeOutcome::Pending:
      return;
    case THandshakeOutcome::Failed:
      FailHandshake(result.Failure);
      return;
    case THandshakeOutcome::Succeeded:
      break;
  }
  // From Handshaking this gives Connected, which ends the wait in ConnectSequence; a cut-off
  // handshake goes to Disconnecting instead.
  Transition(TStateEvent::HandshakeEnded);
  FireStatus("Remote host connection complete.", 0);
  events_.FireCodeText(eiConnected, 0, "OK");
  if (!result.Rest.empty() && socket_ != net::INVALID_SOCKET) {
    // Bytes the proxy passed on after its reply are the remote host's.
    std::vector<uint8_t> rest(result.Rest.begin(), result.Rest.end());
    rest.push_back(0);
    parser_.Parse(rest.data(), result.Rest.size());
    ArmDeadline();
  }
}

void TTelnetConnection::FailHandshake(const std::string& text) {
  events_.FireCodeText(eiError, rcFirewall, text);
  Transition(TStateEvent::HandshakeEnded);
  // This is set before Describe is called below, so eiConnected carries the proxy's own text
  // rather than the generic wording for 118.
  connection_failure_ = text;
  connection_result_ = rcFirewall;
  events_.FireCodeText(eiConnected, rcFirewall, Describe(rcFirewall));
  CloseConnection(rcFirewall);
}

// ---- sending ---------------------------------------------------------------

int TTelnetConnection::SendBytes(const uint8_t* data, int length, int flags) {
  // Nothing is sent before Connected, so the host cannot send while a proxy handshake runs.
  if (socket_ == net::INVALID_SOCKET || state_ != TState::Connected) return net::WSAENOTCONN;
  if (length < 0 || (!data && length > 0)) return net::WSAEFAULT;
  int n = net::Send(socket_, data, length, flags);
  if (n < 0) {
    last_send_count_ = 0;
    return net::WSAGetLastError();
  }
  last_send_count_ = n;
  // A partial send counts as would-block: 100 bytes with 60 sent leaves last_send_count_ at 60 and
  // returns WSAEWOULDBLOCK.
  if (n < length) return net::WSAEWOULDBLOCK;
  ArmDeadline();
  return 0;
}

int TTelnetConnection::SendData(const uint8_t* data, int length) {
  int code = SendBytes(data, length, 0);
  if (timeout_ms_ == 0) return code;
  int done = 0;
  // Continues from what was sent: after 60 of 100, the next try sends the last 40 bytes from data
  // + 60.
  while (code == net::WSAEWOULDBLOCK) {
    done += last_send_count_;
    if (!WaitStep(10)) return rcInterrupted;
    code = SendBytes(data + done, length - done, 0);
  }
  return code;
}

int TTelnetConnection::SendSequence(std::initializer_list<uint8_t> bytes) {
  return SendBytes(bytes.begin(), static_cast<int>(bytes.size()), 0);
}

int TTelnetConnection::SendSubOption(const uint8_t* data, int length) {
  if (length < 0 || (!data && length > 0)) return net::WSAEFAULT;
  // 1020 data bytes plus IAC SB and IAC SE make at most 1024 bytes; longer data is cut.
  int kept = std::min(length, 1020);
  std::vector<uint8_t> packet{tnIAC, tnSB};
  packet.insert(packet.end(), data, data + kept);
  packet.push_back(tnIAC);
  packet.push_back(tnSE);
  return SendBytes(packet.data(), static_cast<int>(packet.size()), 0);
}

int TTelnetConnection::SendUrgent(const uint8_t* data, int length) {
  ApplySocketOption(net::SO_OOBINLINE_, true);
  return SendBytes(data, length, net::MSG_OOB_);
}

// ---- events ----------------------------------------------------------------

void TTelnetConnection::FireStatus(const char* what, int code) {
  events_.FireStatus(what, code, Describe(code));
}

std::string TTelnetConnection::Describe(int code) const {
  // A proxy's refusal says more than its number.
  if (code == rcFirewall && !connection_failure_.empty()) return connection_failure_;
  return ResultDescription(code);
}

void TTelnetConnection::ParsedData(uint8_t* data, size_t length) {
  // Data events point straight into the receive buffer, whose spare byte holds the NUL.
  events_.FireBytes(eiDataIn, data, length);
}

void TTelnetConnection::ParsedCommand(uint8_t command) {
  events_.FireCode(eiCommand, command);
}

void TTelnetConnection::ParsedOption(uint8_t verb, uint8_t option) {
  switch (verb) {
    case tnWILL:
      events_.FireCode(eiWill, option);
      break;
    case tnWONT:
      events_.FireCode(eiWont, option);
      break;
    case tnDO:
      events_.FireCode(eiDo, option);
      break;
    case tnDONT:
      events_.FireCode(eiDont, option);
      break;
    // Any other verb fires no event.
    default:
      break;
  }
}

void TTelnetConnection::ParsedSubOption(uint8_t* data, size_t length) {
  events_.FireBytes(eiSubOption, data, length);
}

void TTelnetConnection::ParsedError(int code, const char* text) {
  events_.FireCodeText(eiError, code, text);
}

}  // namespace tn
