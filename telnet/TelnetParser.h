#pragma once
// Moved to telnet/core; kept until the benchmark's include is updated.
#include "telnet/core/TelnetParser.h"
