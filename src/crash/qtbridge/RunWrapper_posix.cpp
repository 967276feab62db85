#include "crash/qtbridge/RunWrapper.h"

#include <QThread>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "crash/qtbridge/HoldPointHook.h"
#include "crash/threads/ThreadInterception.h"

namespace {

using RunEntry = void (*)(QThread*);

std::mutex g_lock;
// The original run() of every wrapped class, by the class's virtual table.
std::vector<std::pair<void* const*, RunEntry>> g_originals;

// The index of run() in a thread class's virtual table, from the pointer to the member
// (for a virtual function it holds 1 plus the entry's byte offset).
class TRunSlot : public QThread {
public:
  static std::size_t Index() {
    const auto member = &TRunSlot::run;
    std::uintptr_t raw = 0;
    std::memcpy(&raw, &member, sizeof raw);
    return (raw - 1) / sizeof(void*);
  }
};

void* const* VirtualTableOf(QThread* thread) { return *reinterpret_cast<void* const**>(thread); }

RunEntry OriginalRun(QThread* thread) {
  void* const* table = VirtualTableOf(thread);
  const std::lock_guard guard(g_lock);
  for (const auto& [wrapped, original] : g_originals) {
    if (wrapped == table) return original;
  }
  return nullptr;
}

struct TRunCall {
  RunEntry run;
  QThread* thread;
};

void* CallRun(void* raw) {
  const auto* call = static_cast<TRunCall*>(raw);
  call->run(call->thread);
  return nullptr;
}

// Stands in for run() in the virtual table of every wrapped class.
void WrappedRun(QThread* thread) {
  const RunEntry original = OriginalRun(thread);
  if (thread != QThread::currentThread()) {  // run() called directly, not as the thread
    original(thread);
    return;
  }
  HookHoldPoint(thread->eventDispatcher());
  TRunCall call{original, thread};
  RunThreadGuarded(&CallRun, &call);
}

// The protection of the mapping that holds address, from /proc/self/maps.
int ProtectionAt(std::uintptr_t address) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  int protection = -1;
  char line[512];
  while (protection < 0 && std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &start, &end, permissions) != 3) continue;
    if (address < start || address >= end) continue;
    protection = (permissions[0] == 'r' ? PROT_READ : 0) | (permissions[1] == 'w' ? PROT_WRITE : 0) |
                 (permissions[2] == 'x' ? PROT_EXEC : 0);
  }
  std::fclose(maps);
  return protection;
}

// Writes one pointer into read-only data (a virtual table after relocation).
bool WriteEntry(void** entry, void* value) {
  const auto address = reinterpret_cast<std::uintptr_t>(entry);
  const int protection = ProtectionAt(address);
  if (protection < 0) return false;
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
  if ((protection & PROT_WRITE) == 0 && mprotect(page, pageSize, protection | PROT_WRITE) != 0) return false;
  __atomic_store_n(entry, value, __ATOMIC_RELEASE);
  if ((protection & PROT_WRITE) == 0) mprotect(page, pageSize, protection);
  return true;
}

}  // namespace

bool WrapRunOf(QThread* thread) {
  void* const* table = VirtualTableOf(thread);
  void** entry = const_cast<void**>(table + TRunSlot::Index());
  void* const wrapper = reinterpret_cast<void*>(&WrappedRun);
  const std::lock_guard guard(g_lock);
  if (*entry == wrapper) return true;
  const auto original = reinterpret_cast<RunEntry>(*entry);
  if (!WriteEntry(entry, wrapper)) return false;
  g_originals.emplace_back(table, original);
  return true;
}
