// PLACEHOLDER until the controls land.
#include "framework/controls/MessageBox.h"
namespace fw {
int MessageBox(const std::string&, const std::string&, unsigned) { return IDOK; }
void ShowMessage(const std::string&) {}
}  // namespace fw
