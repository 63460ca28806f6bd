#pragma once
// Texts made from result codes: "[code] wording", or "[code] (no description
// available)" for a code without a wording; "OK" describes code 0.
#include <string>

namespace tn {

// The wording for a Winsock code, or nullptr when there is none.
const char* ResultWording(int code);
std::string ResultText(int code);
std::string ResultDescription(int code);

}  // namespace tn
