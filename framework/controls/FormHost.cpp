/*
 * Re-posts a quit that a nested loop took off the queue.
 */
#include "framework/controls/FormHost.h"

namespace fw {

bool RepostQuitForOuterLoop(TFormHost& loop, const TMsg& msg) {
  if (msg.message != WM_QUIT) return false;
  loop.PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

}  // namespace fw
