#pragma once
// The upgrade form's old header name, for the includes outside app/ that
// still use it (tests/ui, bench/ui); the form is declared in UpgradeForm.h.
#include "app/UpgradeForm.h"
