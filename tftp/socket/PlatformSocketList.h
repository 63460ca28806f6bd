#pragma once
// The platform's socket set: a count followed by 64 socket slots.
#include <array>

#include "tftp/socket/SocketList.h"

namespace tftp {

class TPlatformSocketList : public TSocketList {
 public:
  void Add(fw::net::TSocket socket) override;
  // The last entry moves into the freed place.
  void Remove(fw::net::TSocket socket) override;
  int Count() const override { return count_; }
  fw::net::TSocket Items(int index) const override;
  void Clear() override { count_ = 0; }

 private:
  int count_ = 0;
  std::array<fw::net::TSocket, MaxSockets> sockets_{};
};

}  // namespace tftp
