#pragma once
// Moved to tftp/core; kept until the program's include is updated.
#include "tftp/core/NetExceptions.h"
