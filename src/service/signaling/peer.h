#pragma once

#include <string>

namespace quorvane::service {

/// One signalling socket, as the rules see it. Neither call may call back into them.
class Peer {
 public:
  virtual void send(std::string message) = 0;
  virtual void close() = 0;

 protected:
  ~Peer() = default;
};

}  // namespace quorvane::service
