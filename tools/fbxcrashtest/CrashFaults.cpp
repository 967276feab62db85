// The faults are made on purpose: nothing here may be optimised into something else, so
// values go through volatile variables and the chain's functions are never inlined.
#undef NDEBUG
#include "CrashFaults.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "base/Exceptions.h"

// Outside the anonymous namespace: with every class of the hierarchy in view the
// compiler would drop the pure call.
// While the base is being made its table holds the pure entry; the call goes through a
// volatile pointer so the compiler cannot tell which function it reaches.
struct PureBase;
extern PureBase* volatile partial;
PureBase* volatile partial = nullptr;
struct PureBase {
  PureBase() {
    partial = this;
    CallIt();
  }
  virtual ~PureBase() = default;
  virtual void Pure() = 0;
  [[gnu::noipa]] static void CallIt() { partial->Pure(); }
};
struct PureDerived : PureBase {
  void Pure() override {}
};

namespace {

constexpr std::pair<std::string_view, CrashFault> FaultNames[] = {
    {"segv", CrashFault::Segv},
    {"segv-lib", CrashFault::SegvLib},
    {"fpe", CrashFault::Fpe},
    {"ill", CrashFault::Ill},
    {"bus", CrashFault::Bus},
    {"abort", CrashFault::Abort},
    {"assert", CrashFault::Assert},
    {"stack-overflow", CrashFault::StackOverflow},
    {"throw", CrashFault::Throw},
    {"throw-std", CrashFault::ThrowStd},
    {"eabort", CrashFault::EAbort},
    {"convert", CrashFault::Convert},
    {"terminate", CrashFault::Terminate},
    {"pure-virtual", CrashFault::PureVirtual},
    {"freeze", CrashFault::Freeze},
    {"two-threads", CrashFault::TwoThreads},
    {"none", CrashFault::None},
};

volatile int sink = 0;
int* volatile nullTarget = nullptr;
volatile int zero = 0;
volatile size_t copyLength = 4096;

// Endless on purpose, until the stack's guard is hit.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
[[gnu::noinline]] int Recurse(int n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  return Recurse(n + 1) + pad[0];
}
#pragma GCC diagnostic pop

// Reads a mapped file past its end.
[[gnu::noinline]] void ReadPastMappedEnd() {
  char path[] = "/tmp/fbxcrashtest-bus-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  unlink(path);
  if (ftruncate(fd, 1) != 0) std::abort();
  const long page = sysconf(_SC_PAGESIZE);
  auto* bytes = static_cast<volatile char*>(mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd, 0));
  close(fd);
  if (bytes == MAP_FAILED) std::abort();
  sink = bytes[page];
}

[[gnu::noinline]] void ThrowFromNoexcept() noexcept {
  // The exception cannot leave: std::terminate.
  struct Thrower {
    [[gnu::noinline]] static void Go() { throw Exception("test message"); }
  };
  Thrower::Go();
}


[[gnu::noinline]] void Bottom(CrashFault fault, int freezeMs) {
  switch (fault) {
    case CrashFault::Segv: *nullTarget = 1; break;
    case CrashFault::SegvLib: {
      char source[4096] = {};
      std::memcpy(nullTarget, source, copyLength);
      break;
    }
    case CrashFault::Fpe: sink = 1 / zero; break;
    case CrashFault::Ill: asm volatile("ud2"); break;
    case CrashFault::Bus: ReadPastMappedEnd(); break;
    case CrashFault::Abort: std::abort();
    case CrashFault::Assert: assert(zero == 1 && "the crash test asserts"); break;
    case CrashFault::StackOverflow: sink = Recurse(0); break;
    case CrashFault::Throw: throw Exception("test message");
    case CrashFault::ThrowStd: throw std::runtime_error("test message");
    case CrashFault::EAbort: throw EAbort("test message");
    case CrashFault::Convert: throw EConvertError("'x' is not a valid integer value");
    case CrashFault::Terminate: ThrowFromNoexcept(); break;
    case CrashFault::PureVirtual: { PureDerived object; break; }
    case CrashFault::Freeze: std::this_thread::sleep_for(std::chrono::milliseconds(freezeMs)); break;
    case CrashFault::TwoThreads:
    case CrashFault::None: break;
  }
  sink = sink + 1;
}

}  // namespace

// The chain: each level calls the next until the depth is reached, then the fault. The
// statement after the call keeps it from becoming a jump.
#define CRASH_TEST_LEVEL(n, next)                                              \
  [[gnu::noinline]] void CrashTestLevel##n(CrashFault fault, int depth, int freezeMs) { \
    if (depth > n) {                                                           \
      CrashTestLevel##next(fault, depth, freezeMs);                            \
    } else {                                                                   \
      Bottom(fault, freezeMs);                                                 \
    }                                                                          \
    sink = sink + n;                                                           \
  }

[[gnu::noinline]] void CrashTestLevel20(CrashFault fault, int, int freezeMs) {
  Bottom(fault, freezeMs);
  sink = sink + 20;
}
CRASH_TEST_LEVEL(19, 20)
CRASH_TEST_LEVEL(18, 19)
CRASH_TEST_LEVEL(17, 18)
CRASH_TEST_LEVEL(16, 17)
CRASH_TEST_LEVEL(15, 16)
CRASH_TEST_LEVEL(14, 15)
CRASH_TEST_LEVEL(13, 14)
CRASH_TEST_LEVEL(12, 13)
CRASH_TEST_LEVEL(11, 12)
CRASH_TEST_LEVEL(10, 11)
CRASH_TEST_LEVEL(9, 10)
CRASH_TEST_LEVEL(8, 9)
CRASH_TEST_LEVEL(7, 8)
CRASH_TEST_LEVEL(6, 7)
CRASH_TEST_LEVEL(5, 6)
CRASH_TEST_LEVEL(4, 5)
CRASH_TEST_LEVEL(3, 4)
CRASH_TEST_LEVEL(2, 3)
CRASH_TEST_LEVEL(1, 2)
#undef CRASH_TEST_LEVEL

std::optional<CrashFault> CrashFaultNamed(std::string_view name) {
  for (const auto& [text, fault] : FaultNames) {
    if (text == name) return fault;
  }
  return std::nullopt;
}

void MakeFault(CrashFault fault, int depth, int freezeMs) { CrashTestLevel1(fault, depth, freezeMs); }
