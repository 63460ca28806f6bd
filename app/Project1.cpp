// Program start.
#include "framework/app/Application.h"
int main() {
  fw::InitApplication();
  fw::DoneApplication();
  return 0;
}
