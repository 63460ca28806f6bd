#pragma once
// Errors of the simulated modem. Each carries the text that is printed.
#include "framework/core/Exception.h"

namespace modemsim {

using fw::Exception;

// Bad command line: the usage text follows the message.
FW_DECLARE_EXCEPTION(EUsageError, Exception);
// A socket call failed; the message names the call and the Winsock code.
FW_DECLARE_EXCEPTION(ESimSocketError, Exception);
// The store folder refused a file operation.
FW_DECLARE_EXCEPTION(EStoreError, Exception);

}  // namespace modemsim
