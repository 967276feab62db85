#pragma once
// The system's exception classes. Every failure is raised as one of these, carrying its
// message text. Each class knows its own name and its parent, so that a handler can ask
// by name whether an object is of class X or descends from it, as the crash reporter's
// filter does with classes it cannot see at compile time.

#include <exception>
#include <string>
#include <string_view>

// A class record: the class's name and the record of its parent (null for the root).
struct ExceptionClass {
  const char* name;
  const ExceptionClass* parent;
};

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  static const ExceptionClass& StaticClass() noexcept {
    static const ExceptionClass record{"Exception", nullptr};
    return record;
  }
  virtual const ExceptionClass& Class() const noexcept { return StaticClass(); }
  const char* ClassName() const noexcept { return Class().name; }
  const char* ClassParentName() const noexcept {
    return Class().parent ? Class().parent->name : "";
  }

  // True when this object's class, or one of its ancestors, is named className
  // (class names compare without regard to letter case).
  bool InheritsFrom(std::string_view className) const noexcept;

private:
  std::string message_;
};

#define BRENVOLL_DECLARE_EXCEPTION(Name, Parent)                               \
  class Name : public Parent {                                                 \
  public:                                                                      \
    using Parent::Parent;                                                      \
    static const ExceptionClass& StaticClass() noexcept {                      \
      static const ExceptionClass record{#Name, &Parent::StaticClass()};       \
      return record;                                                           \
    }                                                                          \
    const ExceptionClass& Class() const noexcept override { return StaticClass(); } \
  }

// A silent exception: it ends the current operation without any message.
BRENVOLL_DECLARE_EXCEPTION(EAbort, Exception);
// A text that does not convert to a number or a date.
BRENVOLL_DECLARE_EXCEPTION(EConvertError, Exception);
// A profile file that cannot be written: "Unable to write to %s".
BRENVOLL_DECLARE_EXCEPTION(EIniFileException, Exception);
// File streams: "Cannot create file %s", "Cannot open file %s", "Stream write error".
BRENVOLL_DECLARE_EXCEPTION(EStreamError, Exception);
BRENVOLL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
BRENVOLL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
BRENVOLL_DECLARE_EXCEPTION(EReadError, EStreamError);
BRENVOLL_DECLARE_EXCEPTION(EWriteError, EStreamError);
// A registry value that cannot be read as asked: "Invalid data type for '%s'".
BRENVOLL_DECLARE_EXCEPTION(ERegistryException, Exception);

// The reporter's own exception: carries a text that is no exception object (a run-time
// error message) into the crash handling. It descends from no other class.
class FbxException : public Exception {
public:
  using Exception::Exception;
  static const ExceptionClass& StaticClass() noexcept {
    static const ExceptionClass record{"FbxException", nullptr};
    return record;
  }
  const ExceptionClass& Class() const noexcept override { return StaticClass(); }
};

// Memory ran out; what std::bad_alloc becomes in a report.
BRENVOLL_DECLARE_EXCEPTION(EOutOfMemory, Exception);

// A fault of the processor or the operating system (a signal), as an exception. Its text
// lives in the object itself, so one can be made without allocating (in a signal
// handler): what() gives it; Message() is empty.
class EExternal : public Exception {
public:
  EExternal(int signal, int code, unsigned long address, const char* text) noexcept;
  const char* what() const noexcept override { return text_; }
  int Signal() const noexcept { return signal_; }
  int Code() const noexcept { return code_; }
  unsigned long Address() const noexcept { return address_; }  // the faulting data address

  static const ExceptionClass& StaticClass() noexcept {
    static const ExceptionClass record{"EExternal", &Exception::StaticClass()};
    return record;
  }
  const ExceptionClass& Class() const noexcept override { return StaticClass(); }

private:
  int signal_;
  int code_;
  unsigned long address_;
  char text_[128];
};

BRENVOLL_DECLARE_EXCEPTION(EAccessViolation, EExternal);  // SIGSEGV
BRENVOLL_DECLARE_EXCEPTION(EStackOverflow, EExternal);    // SIGSEGV in a stack's guard
BRENVOLL_DECLARE_EXCEPTION(EIntError, EExternal);
BRENVOLL_DECLARE_EXCEPTION(EDivByZero, EIntError);        // SIGFPE, integer division
BRENVOLL_DECLARE_EXCEPTION(EMathError, EExternal);
BRENVOLL_DECLARE_EXCEPTION(EZeroDivide, EMathError);      // SIGFPE, floating-point division
BRENVOLL_DECLARE_EXCEPTION(EPrivilege, EExternal);        // SIGILL
BRENVOLL_DECLARE_EXCEPTION(EExternalException, EExternal);  // SIGBUS, SIGABRT, the rest

// Puts the arguments, in order, where the pattern has %s ("%%" gives one "%").
// Missing arguments leave the rest of the pattern's %s in place.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
inline std::string Format(std::string_view pattern, std::string_view arg) {
  return Format(pattern, {arg});
}
