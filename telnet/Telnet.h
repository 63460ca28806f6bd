/*
 * Every accessor is a thin call by property number. Text uses GetText and SetText, numbers and
 * flags use GetValue and SetValue, and byte strings use SetData. Flags are sent as 1 or 0, and any
 * nonzero value reads back as true. A setter throws when the engine returns a nonzero code. The On
 * members are plain std::function values that DispatchEvent calls with this as Sender; an empty
 * one is skipped. The engine handle is created in the constructor and released in the destructor.
 */
#pragma once
// The Telnet client component. It keeps no protocol state: every property,
// method and event goes to or comes from the engine object by number, and a
// failed engine call becomes an ETelnetError "code: text".
#include <cstdint>
#include <functional>
#include <string>

#include "telnet/EngineComponent.h"
#include "telnet/engine/EngineTypes.h"

namespace tn {

using TCommandEvent = std::function<void(fw::TComponent* Sender, int CommandCode)>;
using TConnectedEvent =
    std::function<void(fw::TComponent* Sender, int StatusCode, const std::string& Description)>;
using TConnectionStatusEvent =
    std::function<void(fw::TComponent* Sender, const std::string& ConnectionEvent, int StatusCode,
                       const std::string& Description)>;
using TDataInEvent = std::function<void(fw::TComponent* Sender, const std::string& Text)>;
using TDisconnectedEvent =
    std::function<void(fw::TComponent* Sender, int StatusCode, const std::string& Description)>;
using TDoEvent = std::function<void(fw::TComponent* Sender, int OptionCode)>;
using TDontEvent = std::function<void(fw::TComponent* Sender, int OptionCode)>;
using TErrorEvent =
    std::function<void(fw::TComponent* Sender, int ErrorCode, const std::string& Description)>;
using TReadyToSendEvent = std::function<void(fw::TComponent* Sender)>;
using TSubOptionEvent = std::function<void(fw::TComponent* Sender, const std::string& SubOption)>;
using TWillEvent = std::function<void(fw::TComponent* Sender, int OptionCode)>;
using TWontEvent = std::function<void(fw::TComponent* Sender, int OptionCode)>;

class TTelnet : public TEngineComponent {
 public:
  // Throws ETelnetError with code -1 when no engine object can be created, then applies the
  // defaults, ignoring framework errors from each one.
  explicit TTelnet(fw::TComponent* owner);
  // Destroys the engine object when one was created.
  ~TTelnet() override;
  std::string ClassName() const override { return "TTelnet"; }
  // Makes failed engine calls on this component raise ETelnetError.
  std::unique_ptr<EEngineError> MakeError(int code, const std::string& text) const override;

  // 0 means no engine object exists.
  TEngineHandle EngineHandle() const { return engine_handle_; }

  // Published properties.
  std::string FirewallHost() const { return GetText(piFirewallHost); }
  void SetFirewallHost(const std::string& v) { SetText(piFirewallHost, v); }
  std::string FirewallPassword() const { return GetText(piFirewallPassword); }
  void SetFirewallPassword(const std::string& v) { SetText(piFirewallPassword, v); }
  // Numbers travel as intptr_t and are narrowed to int on reading.
  int FirewallPort() const { return static_cast<int>(GetValue(piFirewallPort)); }
  void SetFirewallPort(int v) { SetValue(piFirewallPort, v); }
  TTelnetFirewallTypes FirewallType() const {
    return static_cast<TTelnetFirewallTypes>(GetValue(piFirewallType));
  }
  void SetFirewallType(TTelnetFirewallTypes v) { SetValue(piFirewallType, v); }
  std::string FirewallUser() const { return GetText(piFirewallUser); }
  void SetFirewallUser(const std::string& v) { SetText(piFirewallUser, v); }
  // Any nonzero engine value reads as true.
  bool KeepAlive() const { return GetValue(piKeepAlive) != 0; }
  void SetKeepAlive(bool v) { SetValue(piKeepAlive, v ? 1 : 0); }
  bool Linger() const { return GetValue(piLinger) != 0; }
  void SetLinger(bool v) { SetValue(piLinger, v ? 1 : 0); }
  std::string LocalHost() const { return GetText(piLocalHost); }
  void SetLocalHost(const std::string& v) { SetText(piLocalHost, v); }
  int LocalPort() const { return static_cast<int>(GetValue(piLocalPort)); }
  void SetLocalPort(int v) { SetValue(piLocalPort, v); }
  std::string RemoteHost() const { return GetText(piRemoteHost); }
  void SetRemoteHost(const std::string& v) { SetText(piRemoteHost, v); }
  int Timeout() const { return static_cast<int>(GetValue(piTimeout)); }
  void SetTimeout(int v) { SetValue(piTimeout, v); }
  bool Transparent() const { return GetValue(piTransparent) != 0; }
  void SetTransparent(bool v) { SetValue(piTransparent, v ? 1 : 0); }

  // Further engine properties.
  int RemotePort() const { return static_cast<int>(GetValue(piRemotePort)); }
  void SetRemotePort(int v) { SetValue(piRemotePort, v); }
  bool ConnectionActive() const { return GetValue(piConnectionActive) != 0; }
  void SetConnectionActive(bool v) { SetValue(piConnectionActive, v ? 1 : 0); }
  bool ReceiveEnabled() const { return GetValue(piReceiveEnabled) != 0; }
  void SetReceiveEnabled(bool v) { SetValue(piReceiveEnabled, v ? 1 : 0); }
  int LastSendCount() const { return static_cast<int>(GetValue(piLastSendCount)); }
  // These properties are write-only: there is no getter, and each call goes straight to SetValue,
  // so a nonzero result throws.
  void SetCommandToSend(int command) { SetValue(piCommandToSend, command); }
  void SetRequestDo(int option) { SetValue(piRequestDo, option); }
  void SetRequestDont(int option) { SetValue(piRequestDont, option); }
  void SetRequestWill(int option) { SetValue(piRequestWill, option); }
  void SetRequestWont(int option) { SetValue(piRequestWont, option); }
  // Byte-string properties go through SetData with their length, so NUL bytes are kept.
  void SetOutgoingData(const std::string& data) { SetData(piOutgoingData, data); }
  void SetOutgoingSubOption(const std::string& data) { SetData(piOutgoingSubOption, data); }

  // Methods.
  void Connect(const std::string& host);
  // Each method passes the engine's result through Check, so any nonzero code throws.
  void Disconnect();
  void Send(const std::string& data);
  void ProcessEvents();
  // "Name" reads a setting, "Name=value" writes it; returns the reply.
  std::string Config(const std::string& setting);

  // Called from DispatchEvent while the engine's callback runs; an exception from a handler goes
  // to the application's exception handler and never reaches the engine.
  TCommandEvent OnCommand;
  TConnectedEvent OnConnected;
  TConnectionStatusEvent OnConnectionStatus;
  // The text is built from a pointer and a length, so it may hold NUL bytes.
  TDataInEvent OnDataIn;
  TDisconnectedEvent OnDisconnected;
  TDoEvent OnDo;
  TDontEvent OnDont;
  TErrorEvent OnError;
  TReadyToSendEvent OnReadyToSend;
  TSubOptionEvent OnSubOption;
  TWillEvent OnWill;
  TWontEvent OnWont;

 private:
  // Static so the engine can call it with the context pointer, which is the this given at
  // creation.
  static int EventCallback(void* context, int event_id, int argc, const intptr_t* argv,
                           const int* lengths);
  void DispatchEvent(int event_id, int argc, const intptr_t* argv, const int* lengths);
  // Builds the error with MakeError and throws it; never returns.
  void RaiseError(int code, std::string text) const;
  // Zero is success; any other code is thrown through RaiseError.
  void Check(int code) const;
  // Runs one setter of the construction defaults; framework errors are dropped.
  template <class F>
  void Guarded(F setter);

  std::string GetText(int id) const;
  void SetText(int id, const std::string& value);
  intptr_t GetValue(int id) const;
  void SetValue(int id, intptr_t value);
  void SetData(int id, const std::string& data);
  // Returns the engine's result code, or 0 when there is no entry point.
  int DoMethod(int method, int argc, intptr_t* argv, int* lengths);

  // 0 until creation succeeds; the destructor sets it back to 0.
  TEngineHandle engine_handle_ = 0;
};

}  // namespace tn
