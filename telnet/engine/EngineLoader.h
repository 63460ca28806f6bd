#pragma once
// Makes the engine's entry points available to the component. The engine is
// built into the program, so Load fills the table with its functions; the
// table, its null checks, the use counter and Load/Unload stay, so that a
// component made while the table is empty fails as it must.
#include <cstdint>

#include "telnet/engine/EngineTypes.h"

namespace tn {

struct TEngineEntryPoints {
  TEngineHandle (*Telnet_Create)(TEngineCallback callback, void* context,
                                 intptr_t reserved) = nullptr;
  int (*Telnet_Destroy)(TEngineHandle handle) = nullptr;
  int (*Telnet_Set)(TEngineHandle handle, int id, int index, intptr_t value, int length) = nullptr;
  intptr_t (*Telnet_Get)(TEngineHandle handle, int id, int index, int* length) = nullptr;
  const char* (*Telnet_GetLastError)(TEngineHandle handle) = nullptr;
  int (*Telnet_CheckIndex)(TEngineHandle handle, int id, int index) = nullptr;
  int (*Telnet_Do)(TEngineHandle handle, int method, int argc, intptr_t* argv,
                   int* lengths) = nullptr;
};

class TEngineLoader {
 public:
  // The process-wide table the component calls through.
  static const TEngineEntryPoints& EntryPoints();
  static bool Loaded();
  static int UseCounter();

  // Unit initialisation and finalisation: only the first initialisation
  // loads, only the finalisation that balances it unloads.
  static void Initialize();
  static void Finalize();

  static void Load();
  static void Unload();
};

}  // namespace tn
