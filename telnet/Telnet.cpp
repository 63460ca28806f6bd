/*
 * Wraps one engine object. The constructor creates it, passing EventCallback and this as context,
 * then applies the defaults. Properties go through Telnet_Get and Telnet_Set by number, and
 * methods go through Telnet_Do. A nonzero result passes through Check, then RaiseError, then the
 * virtual MakeError and Raise, so it is thrown as an ETelnetError. The engine reports events
 * through EventCallback, which routes each one to its On handler. When an entry point is missing,
 * getters return empty or 0 and setters and methods do nothing.
 */
#include "telnet/Telnet.h"

#include "framework/app/Application.h"
#include "telnet/engine/EngineLoader.h"

namespace tn {
namespace {

const TEngineEntryPoints& Engine() {
  return TEngineLoader::EntryPoints();
}

// Argument i, or 0 when argv is null or i is not below argc.
intptr_t Arg(int argc, const intptr_t* argv, int i) {
  return argv && i < argc ? argv[i] : 0;
}

std::string TextArg(int argc, const intptr_t* argv, int i) {
  const char* text = reinterpret_cast<const char*>(Arg(argc, argv, i));
  // A null text argument reads as an empty string.
  return text ? text : "";
}

// A byte string of exactly the given length; NUL bytes are data.
std::string BytesArg(int argc, const intptr_t* argv, const int* lengths, int i) {
  const char* data = reinterpret_cast<const char*>(Arg(argc, argv, i));
  // Without a lengths array, or with a length of 0 or less, the result is empty even when data is
  // present.
  int length = lengths && i < argc ? lengths[i] : 0;
  if (!data || length <= 0) return {};
  return std::string(data, static_cast<size_t>(length));
}

}  // namespace

TTelnet::TTelnet(fw::TComponent* owner) : TEngineComponent(owner) {
  if (Engine().Telnet_Create)
    engine_handle_ = Engine().Telnet_Create(&TTelnet::EventCallback, this, 0);
  // Creation fails when the entry point is missing or returns handle 0. Inside this constructor
  // the virtual MakeError is TTelnet's, so this throws an ETelnetError with code -1.
  if (engine_handle_ == 0) RaiseError(-1, "Telnet: Error creating component");
  // Each default is set on its own, so one setter that fails does not stop the rest.
  Guarded([this] { SetFirewallHost(""); });
  Guarded([this] { SetFirewallPassword(""); });
  Guarded([this] { SetFirewallPort(0); });
  Guarded([this] { SetFirewallType(fwNone); });  // moves the port to 80
  Guarded([this] { SetFirewallUser(""); });
  Guarded([this] { SetKeepAlive(false); });
  Guarded([this] { SetLinger(true); });
  Guarded([this] { SetLocalPort(0); });
  Guarded([this] { SetRemoteHost(""); });
  Guarded([this] { SetTimeout(0); });
  Guarded([this] { SetTransparent(false); });
}

TTelnet::~TTelnet() {
  // The handle is released only when it was created and the destroy entry point exists.
  if (engine_handle_ != 0 && Engine().Telnet_Destroy) Engine().Telnet_Destroy(engine_handle_);
  engine_handle_ = 0;
}

template <class F>
void TTelnet::Guarded(F setter) {
  try {
    setter();
  } catch (const fw::Exception&) {
  }
}

std::unique_ptr<EEngineError> TTelnet::MakeError(int code, const std::string& text) const {
  return std::make_unique<ETelnetError>(code, text);
}

void TTelnet::RaiseError(int code, std::string text) const {
  // Check passes empty text, so the message comes from the engine's last error when it has one; it
  // stays empty otherwise.
  if (text.empty() && Engine().Telnet_GetLastError && engine_handle_ != 0) {
    const char* last = Engine().Telnet_GetLastError(engine_handle_);
    if (last) text = last;
  }
  // Raise is virtual and each class rethrows *this, so the exception keeps its own class instead
  // of being cut down to EEngineError.
  MakeError(code, text)->Raise();
}

void TTelnet::Check(int code) const {
  if (code != 0) RaiseError(code, std::string());
}

std::string TTelnet::GetText(int id) const {
  if (!Engine().Telnet_Get) return {};
  const char* text =
      reinterpret_cast<const char*>(Engine().Telnet_Get(engine_handle_, id, 0, nullptr));
  return text ? text : "";  // copied: the engine reuses its memory on the next call
}

void TTelnet::SetText(int id, const std::string& value) {
  if (!Engine().Telnet_Set) return;
  // The text goes as a pointer into value, which must outlive the call; the length argument is 0.
  Check(Engine().Telnet_Set(engine_handle_, id, 0, reinterpret_cast<intptr_t>(value.c_str()), 0));
}

intptr_t TTelnet::GetValue(int id) const {
  if (!Engine().Telnet_Get) return 0;
  return Engine().Telnet_Get(engine_handle_, id, 0, nullptr);
}

void TTelnet::SetValue(int id, intptr_t value) {
  if (!Engine().Telnet_Set) return;
  Check(Engine().Telnet_Set(engine_handle_, id, 0, value, 0));
}

void TTelnet::SetData(int id, const std::string& data) {
  if (!Engine().Telnet_Set) return;
  // The explicit length keeps NUL bytes inside data.
  Check(Engine().Telnet_Set(engine_handle_, id, 0, reinterpret_cast<intptr_t>(data.data()),
                            static_cast<int>(data.size())));
}

int TTelnet::DoMethod(int method, int argc, intptr_t* argv, int* lengths) {
  if (!Engine().Telnet_Do) return 0;
  // Returns the engine's result code; without the entry point it returns 0, which Check treats as
  // success.
  return Engine().Telnet_Do(engine_handle_, method, argc, argv, lengths);
}

void TTelnet::Connect(const std::string& host) {
  intptr_t argv[1] = {reinterpret_cast<intptr_t>(host.c_str())};
  int lengths[1] = {0};
  Check(DoMethod(miConnect, 1, argv, lengths));
}

void TTelnet::Disconnect() {
  Check(DoMethod(miDisconnect, 0, nullptr, nullptr));
}

void TTelnet::Send(const std::string& data) {
  intptr_t argv[1] = {reinterpret_cast<intptr_t>(data.data())};
  int lengths[1] = {static_cast<int>(data.size())};
  // The length travels with the pointer, so data may contain NUL bytes.
  Check(DoMethod(miSend, 1, argv, lengths));
}

void TTelnet::ProcessEvents() {
  Check(DoMethod(miProcessEvents, 0, nullptr, nullptr));
}

std::string TTelnet::Config(const std::string& setting) {
  // The second slot starts as 0 and is read back after the call as the reply text pointer; a null
  // pointer gives "".
  intptr_t argv[2] = {reinterpret_cast<intptr_t>(setting.c_str()), 0};
  int lengths[2] = {0, 0};
  Check(DoMethod(miApplySetting, 2, argv, lengths));
  const char* reply = reinterpret_cast<const char*>(argv[1]);
  return reply ? reply : "";
}

int TTelnet::EventCallback(void* context, int event_id, int argc, const intptr_t* argv,
                           const int* lengths) {
  auto* self = static_cast<TTelnet*>(context);
  try {
    // Failures must not cross the engine's frames, so exceptions end here and 0 is always
    // returned.
    self->DispatchEvent(event_id, argc, argv, lengths);
  } catch (const std::exception& error) {
    // The engine cannot carry an exception through its own frames; a handler
    // that fails is reported the way a failing message handler is.
    if (fw::Application) fw::Application->HandleException(error);
  }
  return 0;
}

void TTelnet::DispatchEvent(int id, int argc, const intptr_t* argv, const int* lengths) {
  // Missing arguments read as 0 for numbers and "" for text.
  auto number = [&](int i) { return static_cast<int>(Arg(argc, argv, i)); };
  auto text = [&](int i) { return TextArg(argc, argv, i); };
  switch (id) {
    case eiCommand:
      if (OnCommand) OnCommand(this, number(0));
      break;
    case eiConnected:
      if (OnConnected) OnConnected(this, number(0), text(1));
      break;
    case eiConnectionStatus:
      if (OnConnectionStatus) OnConnectionStatus(this, text(0), number(1), text(2));
      break;
    case eiDataIn:
      // Incoming data and sub-options are read with their lengths, so NUL bytes survive.
      if (OnDataIn) OnDataIn(this, BytesArg(argc, argv, lengths, 0));
      break;
    case eiDisconnected:
      if (OnDisconnected) OnDisconnected(this, number(0), text(1));
      break;
    case eiDo:
      if (OnDo) OnDo(this, number(0));
      break;
    case eiDont:
      if (OnDont) OnDont(this, number(0));
      break;
    case eiError:
      if (OnError) OnError(this, number(0), text(1));
      break;
    case eiReadyToSend:
      if (OnReadyToSend) OnReadyToSend(this);
      break;
    case eiSubOption:
      if (OnSubOption) OnSubOption(this, BytesArg(argc, argv, lengths, 0));
      break;
    case eiWill:
      if (OnWill) OnWill(this, number(0));
      break;
    case eiWont:
      if (OnWont) OnWont(this, number(0));
      break;
    // Unknown event ids are ignored.
    default:
      break;
  }
}

}  // namespace tn
