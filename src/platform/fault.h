#pragma once
// Faults: the checked failures that end the operation in progress. Access that can fail goes
// through the scene references of ref.h, or At() and Deref(); every dispatch boundary (widget handler, message handler, routine
// step, component update) catches the fault with Guard(), logs one line and carries on.
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace platform {

class Fault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IndexFault : public Fault {
 public:
  using Fault::Fault;
};

class NullFault : public Fault {
 public:
  using Fault::Fault;
};

// Checked element access: an index outside [0, size) raises IndexFault.
template <class Container>
auto At(Container& c, long long index, const char* what = "array") -> decltype(c[0]) {
  if (index < 0 || static_cast<std::size_t>(index) >= c.size()) {
    throw IndexFault(std::string("index ") + std::to_string(index) + " out of range for " + what +
                     " of size " + std::to_string(c.size()));
  }
  return c[static_cast<std::size_t>(index)];
}

// Checked dereference: a null pointer raises NullFault naming what was missing.
template <class T>
T& Deref(T* p, const char* what) {
  if (p == nullptr) throw NullFault(std::string("missing reference: ") + what);
  return *p;
}

// Writes the one log line that reports a contained fault.
void ReportFault(const char* where, const std::exception_ptr& error);

// Runs fn; a fault (or any exception) is logged and ends only this operation.
// Returns true when fn ran to its end.
template <class F>
bool Guard(const char* where, F&& fn) {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    ReportFault(where, std::current_exception());
    return false;
  }
}

}  // namespace platform
