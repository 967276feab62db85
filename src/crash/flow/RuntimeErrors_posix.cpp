/*
 * Turns fatal run-time errors into reports. Installing swaps in a terminate handler and raises a
 * shared flag. The program's own definitions of the C library's assertion routine and the C++
 * runtime's pure-virtual routine check that flag. While the flag is down, they forward to the next
 * definition found through dlsym(RTLD_NEXT). While it is up, they build the library's wording and
 * pass it to ReportFatal, which wraps it in an FbxException for ReportException and then calls
 * CloseProgram.
 */
#include "crash/flow/RuntimeErrors.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "base/Exceptions.h"
#include "crash/flow/CaughtException.h"
#include "crash/flow/ReportException.h"

namespace {

std::atomic<bool> installed{false};
std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void ReportFatal(const std::string& text, std::uintptr_t address) {
  FbxException error(text);
  ReportException(false, &error, address, false);
  CloseProgram();
}

void OnTerminate() {
  std::uintptr_t address = 0;
  // The address is the raise point CaughtException recorded for the exception being handled. It
  // stays 0 when none is handled or none was recorded.
  if (std::current_exception()) {
    const CaughtException caught = CaughtException::Current();
    if (caught.Raised()) address = caught.Raised()->address;
  }
  ReportFatal(TerminateText(), address);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

std::string TerminateText() {
  if (!std::current_exception()) return "terminate called without an active exception";
  int status = 0;
  const std::type_info* type = abi::__cxa_current_exception_type();
  // __cxa_demangle returns a malloc'ed string or null, hence the std::free below, which accepts
  // null. A failed demangle falls back to the mangled name.
  char* demangled = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
  std::string text = "terminate called after throwing an instance of '";
  text += demangled ? demangled : (type ? type->name() : "unknown");
  text += "'";
  std::free(demangled);
  try {
    // Rethrowing the current exception, which the first check proved exists, is how its what() is
    // reached. For std::runtime_error("boom") the text gains the line "  what():  boom"; other
    // types add nothing.
    throw;
  } catch (const std::exception& e) {
    text += "\n  what():  ";
    text += e.what();
  } catch (...) {
  }
  return text;
}

void InstallRuntimeErrors() {
  previousTerminate = std::set_terminate(OnTerminate);
  installed = true;
}

void RemoveRuntimeErrors() {
  // exchange restores the saved handler at most once per install. A second call, or one without an
  // install, leaves the terminate handler alone.
  if (!installed.exchange(false)) return;
  std::set_terminate(previousTerminate);
}

extern "C" [[noreturn]] void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                           const char* function) noexcept {
  using AssertFail = void (*)(const char*, const char*, unsigned int, const char*);
  if (!installed) {
    // abort keeps this routine from returning even if the forwarded one does.
    Next<AssertFail>("__assert_fail")(assertion, file, line, function);
    std::abort();
  }
  // The C library's wording: "prog: file:line: function: Assertion `x' failed."
  std::string text = program_invocation_short_name;
  text += ": ";
  text += file;
  text += ":" + std::to_string(line) + ": ";
  // A null function name drops that part, giving e.g. "prog: a.c:12: Assertion `x' failed."
  if (function) text += std::string(function) + ": ";
  text += "Assertion `" + std::string(assertion) + "' failed.";
  ReportFatal(text, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

// Declared noreturn (in the GNU spelling) by <cxxabi.h>; clang takes no second spelling.
extern "C" void __cxa_pure_virtual() {
  if (!installed) {
    Next<void (*)()>("__cxa_pure_virtual")();
    std::abort();
  }
  ReportFatal("pure virtual method called", reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}
