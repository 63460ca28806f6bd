#pragma once
// The engine's entry points. Handles are numbers from a table, so a stale or
// foreign handle is refused instead of being followed. An object destroyed
// from inside one of its own events goes away when the outermost call into it
// returns.
#include <cstdint>

#include "telnet/engine/EngineTypes.h"

namespace tn {

TEngineHandle Telnet_Create(TEngineCallback callback, void* context, intptr_t reserved);
int Telnet_Destroy(TEngineHandle handle);
int Telnet_Set(TEngineHandle handle, int property_id, int index, intptr_t value, int length);
intptr_t Telnet_Get(TEngineHandle handle, int property_id, int index, int* length);
int Telnet_Do(TEngineHandle handle, int method_id, int argc, intptr_t* argv, int* lengths);
const char* Telnet_GetLastError(TEngineHandle handle);
int Telnet_GetLastErrorCode(TEngineHandle handle);
int Telnet_CheckIndex(TEngineHandle handle, int property_id, int index);
int Telnet_StaticInit();
int Telnet_StaticDestroy();

class TTelnetEngine;
// The object behind a handle (nullptr when none), for tests and tools.
TTelnetEngine* EngineFromHandle(TEngineHandle handle);

}  // namespace tn
