// Every throw of the process passes here: the program defines the C++ library's raise
// routine and forwards to the library's own, recording the raise point on the way.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <typeinfo>

#include "crash/flow/RaisedStack.h"

namespace {
using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

CxaThrow LibraryThrow() {
  static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  return real;
}
}  // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  // The walk starts at the thrower's frame (ours holds the raise address, recorded first).
  const auto* ownFrame = static_cast<const std::uintptr_t*>(__builtin_frame_address(0));
  RecordRaise(object, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), ownFrame[0]);
  LibraryThrow()(object, type, destroy);
  std::abort();  // the library's routine does not return
}

// Referenced by the reporter's installation so that this definition is always linked in.
void KeepThrowRecording() {}
