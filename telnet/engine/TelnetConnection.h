#pragma once
// One Telnet connection driven through the framework's sockets in
// notification mode: a hidden SocketWindow that receives the socket
// notifications (message 1125), the read path, sending, the proxy handshakes,
// the blocking Connect wait that keeps dispatching the thread's messages, and
// the events to the host. Single-threaded and re-entrant: event handlers run
// inside these calls and may call the engine again.
//
// The connection's state is one TState; every change goes through
// Transition:
//
//   Closed --SocketOpened--> Connecting --Answered--> Connected
//   Connected --HandshakeStarted--> Handshaking --HandshakeEnded--> Connected
//   Connected --Disconnected--> Disconnecting --SocketClosed--> Closed
//   Handshaking --Disconnected--> HandshakeCutOff --HandshakeEnded--> Disconnecting
//   any state --SocketClosed--> Closed
//
// Besides that state, the read path keeps in_read_ and close_pending_: a
// close asked for while bytes are being handed to the host waits until the
// read path resumes.
//
// Legal call order: the object belongs to the thread that made it; the
// application object must exist while it lives.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Messages.h"
#include "framework/platform/Socket.h"
#include "telnet/engine/EngineEvents.h"
#include "telnet/engine/EngineTypes.h"
#include "telnet/core/ProxyHandshake.h"
#include "telnet/core/TelnetParser.h"

namespace tn {

class TTelnetConnection : private TTelnetParserSink {
 public:
  static constexpr size_t kDefaultLineLength = 2048;
  static constexpr size_t kMaxLineLength = 65536;
  // Receives per read notification; more data is read at the next
  // notification so a flooding peer cannot keep the thread from its messages.
  static constexpr int kMaxReadsPerNotification = 64;

  TTelnetConnection(TEngineCallback callback, void* context);
  ~TTelnetConnection() override;
  TTelnetConnection(const TTelnetConnection&) = delete;
  TTelnetConnection& operator=(const TTelnetConnection&) = delete;

  // False when no SocketWindow could be made (no application object).
  bool Valid() const { return socket_window_ != 0; }

  const char* LastError() const { return error_.c_str(); }
  int LastErrorCode() const { return last_result_; }

  // Nesting of calls into this object, so that a destruction asked for from
  // inside a handler waits until the outermost call has returned.
  void Enter() { ++depth_; }
  void Leave() { --depth_; }
  int Depth() const { return depth_; }
  // Ends every wait, closes the socket without events, drops the window.
  void Shutdown();
  // Called (with this object) when a notification handled while the object
  // was shut down returns; the owner frees the object there.
  using TRelease = void (*)(TTelnetConnection* connection);
  void SetRelease(TRelease release) { release_ = release; }
  bool IsShutDown() const { return shut_down_; }

  fw::HWND SocketWindow() const { return socket_window_; }
  fw::net::TSocket Socket() const { return socket_; }
  int CommandState() const { return parser_.CommandState(); }

 protected:
  enum class TReadMode { DrainAll, SingleRead, UntilClosed };

  // Last error text: short texts need no allocation.
  class TErrorText {
   public:
    void Assign(const std::string& text);
    void Clear() { Assign(std::string()); }
    const char* c_str() const { return long_.empty() ? inline_ : long_.c_str(); }
    bool Empty() const { return c_str()[0] == '\0'; }

   private:
    char inline_[100] = {};
    std::string long_;
  };

  // States of the connection, and what moves it from one to the next.
  enum class TState {
    Closed,           // no socket
    Connecting,       // socket made, its connect not answered
    Handshaking,      // connected to the proxy, its handshake running
    Connected,        // connected to the remote host, directly or through the proxy
    Disconnecting,    // the disconnection is being reported; the socket still open
    HandshakeCutOff,  // likewise, for a connection closed during the proxy handshake
  };
  enum class TStateEvent {
    SocketOpened,
    Answered,          // the connect succeeded (to the host or to the proxy)
    HandshakeStarted,
    HandshakeEnded,    // the proxy handshake succeeded or failed
    Disconnected,      // the connection ends: its events are fired next
    SocketClosed,
  };
  static TState Next(TState state, TStateEvent event);
  void Transition(TStateEvent event) { state_ = Next(state_, event); }
  // Connected to a peer (the proxy or the remote host).
  bool IsConnected() const { return state_ == TState::Handshaking || state_ == TState::Connected; }
  // The proxy's handshake has the connection's bytes.
  bool InHandshake() const {
    return state_ == TState::Handshaking || state_ == TState::HandshakeCutOff;
  }

  // Addresses and socket options.
  void SetReceiveEnabled(bool enabled);
  int ApplySocketOption(int option, bool on);

  // Connection.
  int ConnectSequence();
  int StartConnection();
  int Disconnect();
  bool WaitStep(int max_sleep_ms);
  int Resolve(const std::string& text, uint32_t& address);
  bool Firewalled() const { return firewall_type_ != fwNone; }

  // Notifications.
  fw::LRESULT WindowProc(uint32_t message, fw::WPARAM wparam, fw::LPARAM lparam);
  void HandleSocketEvent(int event, int error);
  void OnRead();
  void OnConnect(int error);
  void OnClose(int error);
  void ConnectionComplete();
  void EndRead();

  // Reading and closing.
  void ReadPending(TReadMode mode);
  void PassOn();
  int CloseConnection(int code);
  int CloseAndReset();
  void RenewSocketWindow();

  // Proxy handshakes.
  void StartHandshake();
  void ApplyHandshake(const THandshakeResult& result);
  void FailHandshake(const std::string& text);

  // Sending.
  int SendBytes(const uint8_t* data, int length, int flags);
  int SendData(const uint8_t* data, int length);
  int SendSequence(std::initializer_list<uint8_t> bytes);
  int SendSubOption(const uint8_t* data, int length);
  int SendUrgent(const uint8_t* data, int length);

  // Events.
  void FireStatus(const char* what, int code);
  std::string Describe(int code) const;

  // Parser sink.
  void ParsedData(uint8_t* data, size_t length) override;
  void ParsedCommand(uint8_t command) override;
  void ParsedOption(uint8_t verb, uint8_t option) override;
  void ParsedSubOption(uint8_t* data, size_t length) override;
  void ParsedError(int code, const char* text) override;

  void SetError(const std::string& text);
  int Fail(int code, const std::string& text);
  void ArmDeadline();
  bool PastDeadline() const;

  TEngineEvents events_;
  int last_result_ = 0;
  TErrorText error_;
  unsigned error_serial_ = 0;  // counts texts set, to tell whether a call left one

  fw::net::TSocket socket_ = fw::net::INVALID_SOCKET;
  fw::HWND socket_window_ = 0;
  int depth_ = 0;
  bool joined_ = false;
  bool shut_down_ = false;
  TRelease release_ = nullptr;

  int timeout_ms_ = 0;
  uint32_t deadline_ = 0;
  bool deadline_set_ = false;
  bool absolute_timeout_ = false;
  bool interrupt_ = false;

  uint32_t local_address_ = 0;
  int local_port_ = 0;
  std::string remote_host_;
  uint32_t remote_address_ = 0;
  int remote_port_ = 23;
  int last_send_count_ = 0;
  int connection_result_ = 0;
  std::string connection_failure_;  // the proxy's failure text for result 118
  int disconnection_code_ = 0;

  std::vector<uint8_t> receive_buffer_;  // capacity plus one spare byte
  size_t receive_size_ = 0;
  int in_buffer_size_ = 2048;
  int out_buffer_size_ = 2048;

  TState state_ = TState::Closed;
  bool receive_enabled_ = true;
  bool in_read_ = false;
  bool close_pending_ = false;
  int pending_close_code_ = 0;
  bool linger_ = true;
  bool keep_alive_ = false;
  bool ready_to_send_ = true;

  int firewall_type_ = fwNone;
  int firewall_port_ = 80;
  uint32_t firewall_address_ = 0;
  std::string firewall_user_;
  std::string firewall_password_;
  TProxyHandshake handshake_state_;

  std::string firewall_data_;
  int code_page_ = 0;
  TTelnetParser parser_;
};

}  // namespace tn
