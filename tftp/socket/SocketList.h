#pragma once
// A set of sockets for a wait. Limited, as the platform's set is, to 64.
#include "framework/platform/Socket.h"

namespace tftp {

class TSocketList {
 public:
  static constexpr int MaxSockets = 64;
  virtual ~TSocketList() = default;
  // Add to a full set, or an index outside 0..Count()-1, raises
  // EStackSetSizeExceeded "Set Size Exceeded.".
  virtual void Add(fw::net::TSocket socket) = 0;
  virtual void Remove(fw::net::TSocket socket) = 0;
  virtual int Count() const = 0;
  virtual fw::net::TSocket Items(int index) const = 0;
  virtual void Clear() = 0;
  bool Contains(fw::net::TSocket socket) const;
};

}  // namespace tftp
