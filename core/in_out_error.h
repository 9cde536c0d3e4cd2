#pragma once
// File errors of the macro store (a folder that cannot be created, a file that cannot be
// read or written) travel to the caller as EInOutError; nothing below the event boundary
// swallows them, so the user learns that the save did not happen.
#include <stdexcept>
#include <string>

namespace quorv {

class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quorv
