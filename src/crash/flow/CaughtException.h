#pragma once
// The exception a catch block is handling, as an object of the system's exception
// classes: one of ours as it is, std::bad_alloc as an EOutOfMemory, any other standard
// exception under its own type name, anything else as an "unknown exception".
//
// Not for signal handlers.

#include <exception>
#include <memory>

#include "base/Exceptions.h"
#include "crash/flow/RaisedStack.h"

class CaughtException {
public:
  // The exception being handled on this thread; empty outside a catch block.
  CaughtException() = default;
  static CaughtException Current();
  explicit CaughtException(std::exception_ptr error);

  const Exception* Object() const { return object_; }
  // Where it was raised, when this thread recorded it.
  const RaisedStack* Raised() const { return raised_; }

private:
  std::exception_ptr error_;
  std::unique_ptr<Exception> converted_;
  const Exception* object_ = nullptr;
  const RaisedStack* raised_ = nullptr;
};
