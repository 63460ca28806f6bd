/*
 * A fixed-capacity socket set. Add raises EStackSetSizeExceeded once MaxSockets entries are held,
 * and Items raises it for an index outside 0..Count()-1. Contains is a linear scan.
 */
#include "tftp/socket/PlatformSocketList.h"

#include "tftp/core/NetExceptions.h"

namespace tftp {

namespace {
[[noreturn]] void RaiseSetSizeExceeded() { throw EStackSetSizeExceeded("Set Size Exceeded."); }
}  // namespace

bool TSocketList::Contains(fw::net::TSocket socket) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == socket) return true;
  return false;
}

void TPlatformSocketList::Add(fw::net::TSocket socket) {
  if (count_ >= MaxSockets) RaiseSetSizeExceeded();
  sockets_[static_cast<size_t>(count_++)] = socket;
}

void TPlatformSocketList::Remove(fw::net::TSocket socket) {
  for (int i = 0; i < count_; ++i) {
    if (sockets_[static_cast<size_t>(i)] == socket) {
      // Order is not kept: removing the first of A, B, C leaves C, B. Only the first match is
      // removed.
      sockets_[static_cast<size_t>(i)] = sockets_[static_cast<size_t>(count_ - 1)];
      --count_;
      return;
    }
  }
}

fw::net::TSocket TPlatformSocketList::Items(int index) const {
  if (index < 0 || index >= count_) RaiseSetSizeExceeded();
  return sockets_[static_cast<size_t>(index)];
}

}  // namespace tftp
