#include "telnet/engine/EngineLoader.h"

#include "telnet/engine/EngineApi.h"

namespace tn {
namespace {

struct TLoaderState {
  TEngineEntryPoints entry_points;
  bool loaded = false;  // stands for the module handle
  int use_counter = 0;
};

constinit TLoaderState state;

// Unit initialisation of the program: the table is filled before any
// component exists and emptied after the last one is gone.
struct TUnitHooks {
  TUnitHooks() { TEngineLoader::Initialize(); }
  ~TUnitHooks() { TEngineLoader::Finalize(); }
};
TUnitHooks unit_hooks;

}  // namespace

const TEngineEntryPoints& TEngineLoader::EntryPoints() {
  return state.entry_points;
}
bool TEngineLoader::Loaded() {
  return state.loaded;
}
int TEngineLoader::UseCounter() {
  return state.use_counter;
}

void TEngineLoader::Initialize() {
  int old = state.use_counter--;
  if (old == 0) Load();
}

void TEngineLoader::Finalize() {
  int old = state.use_counter++;
  if (old == -1) Unload();
}

void TEngineLoader::Load() {
  state.entry_points = TEngineEntryPoints{};
  TEngineEntryPoints& e = state.entry_points;
  e.Telnet_Create = &Telnet_Create;
  e.Telnet_Destroy = &Telnet_Destroy;
  e.Telnet_Set = &Telnet_Set;
  e.Telnet_Get = &Telnet_Get;
  e.Telnet_GetLastError = &Telnet_GetLastError;
  e.Telnet_CheckIndex = &Telnet_CheckIndex;
  e.Telnet_Do = &Telnet_Do;
  state.loaded = true;
}

void TEngineLoader::Unload() {
  if (state.loaded) state.entry_points = TEngineEntryPoints{};
  state.loaded = false;
}

}  // namespace tn
