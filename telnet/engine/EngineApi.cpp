/*
 * Engine objects live in a table keyed by numeric handles, and every entry point looks its handle
 * up there before touching an object. A TCall guard brackets each call with Enter and Leave, so
 * the engine's depth counts the calls still running in it. Telnet_Destroy removes the handle at
 * once: an idle engine is freed there, while a busy one is shut down and parked in a second list.
 * It is freed from there when the last call into it ends, through either the TCall guard or the
 * release hook that Add installs.
 */
#include "telnet/engine/EngineApi.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "telnet/engine/TelnetEngine.h"

namespace tn {
namespace {

// Declared ahead so that the release hook installed in Add can reach the single table.
class TEngineTable;
TEngineTable& Table();

// The module's handle table: the engine objects it has handed out.
class TEngineTable {
 public:
  TEngineHandle Add(std::unique_ptr<TTelnetEngine> engine) {
    TEngineHandle handle = next_++;
    // The hook lets a shut-down engine ask to be freed once its outermost socket notification
    // returns; Collect only looks in doomed_, so a live engine is never freed by it.
    engine->SetRelease([](TTelnetConnection* e) { Table().Collect(static_cast<TTelnetEngine*>(e)); });
    live_[handle] = std::move(engine);
    return handle;
  }
  TTelnetEngine* Find(TEngineHandle handle) const {
    auto it = live_.find(handle);
    return it == live_.end() ? nullptr : it->second.get();
  }
  // Busy objects are shut down now and freed once their last call returns.
  void Remove(TEngineHandle handle) {
    auto it = live_.find(handle);
    if (it == live_.end()) return;
    // The object is taken out before erasing, so an idle engine is destroyed when this unique_ptr
    // leaves scope at the return below.
    std::unique_ptr<TTelnetEngine> engine = std::move(it->second);
    live_.erase(it);
    if (engine->Depth() == 0) return;
    // Busy: Shutdown silences its events and closes its socket now, while the frames still running
    // in it unwind through a valid object.
    engine->Shutdown();
    doomed_.push_back(std::move(engine));
  }
  void Collect(TTelnetEngine* engine) {
    // A pointer that is not in doomed_ matches nothing, so calling this twice or for a live engine
    // does nothing.
    std::erase_if(doomed_, [engine](const auto& e) { return e.get() == engine; });
  }

 private:
  std::map<TEngineHandle, std::unique_ptr<TTelnetEngine>> live_;
  std::vector<std::unique_ptr<TTelnetEngine>> doomed_;
  // Handles count up from here; 0 is never issued and stays the "no engine" result of
  // Telnet_Create.
  TEngineHandle next_ = 0x100;
};

TEngineTable& Table() {
  static TEngineTable table;
  return table;
}

// Marks one call into an engine object.
class TCall {
 public:
  explicit TCall(TTelnetEngine* engine) : engine_(engine) {
    if (engine_) engine_->Enter();
  }
  ~TCall() {
    if (!engine_) return;
    engine_->Leave();
    // The call that brings the depth to zero after a Destroy inside it frees the engine; engine_
    // is dangling after this line.
    if (engine_->Depth() == 0 && engine_->IsShutDown()) Table().Collect(engine_);
  }
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;

 private:
  TTelnetEngine* engine_;
};

}  // namespace

TTelnetEngine* EngineFromHandle(TEngineHandle handle) {
  return Table().Find(handle);
}

TEngineHandle Telnet_Create(TEngineCallback callback, void* context, intptr_t /*reserved*/) {
  std::unique_ptr<TTelnetEngine> engine(new (std::nothrow) TTelnetEngine(callback, context));
  // The nothrow new gives nullptr when allocation fails, and Valid refuses an object that was not
  // fully set up; both give handle 0.
  if (!engine || !engine->Valid()) return 0;
  return Table().Add(std::move(engine));
}

int Telnet_Destroy(TEngineHandle handle) {
  Table().Remove(handle);
  return 0;
}

int Telnet_Set(TEngineHandle handle, int property_id, int index, intptr_t value, int length) {
  TTelnetEngine* engine = Table().Find(handle);
  if (!engine) return -1;
  TCall call(engine);
  return engine->Set(property_id, index, value, length);
}

intptr_t Telnet_Get(TEngineHandle handle, int property_id, int index, int* length) {
  TTelnetEngine* engine = Table().Find(handle);
  if (!engine) return 0;
  TCall call(engine);
  return engine->Get(property_id, index, length);
}

int Telnet_Do(TEngineHandle handle, int method_id, int argc, intptr_t* argv, int* lengths) {
  TTelnetEngine* engine = Table().Find(handle);
  if (!engine) return -1;
  TCall call(engine);
  return engine->Do(method_id, argc, argv, lengths);
}

const char* Telnet_GetLastError(TEngineHandle handle) {
  TTelnetEngine* engine = Table().Find(handle);
  return engine ? engine->LastError() : "";
}

int Telnet_GetLastErrorCode(TEngineHandle handle) {
  TTelnetEngine* engine = Table().Find(handle);
  return engine ? engine->LastErrorCode() : 0;
}

int Telnet_CheckIndex(TEngineHandle handle, int property_id, int /*index*/) {
  // No property of this engine is indexed.
  return Table().Find(handle) && property_id >= piReceiveEnabled && property_id <= piRequestWont
             ? 0
             : -1;
}

int Telnet_StaticInit() {
  return 0;
}
int Telnet_StaticDestroy() {
  return 0;
}

}  // namespace tn
