/*
 * Keeps the thread list in a shared block that this process maps once. Each reader or writer takes
 * a TBlockUse, which counts itself in g_users before reading g_block, so CloseThreadRegistry can
 * clear g_block first and then wait until no call still holds the old pointer. Lookups and changes
 * run under the block's list mutex, and every change also drops the entries of threads that have
 * ended. The main thread's id is fixed when the registry opens and reset in a forked child.
 */
#include "crash/threads/ThreadRegistry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "crash/threads/RegistryBlock.h"

namespace {

std::atomic<TRegistryBlock*> g_block{nullptr};
// Calls that are using g_block; closing waits for them before unmapping.
std::atomic<int> g_users{0};
std::atomic<pid_t> g_mainThread{0};

class TBlockUse {
public:
  // Counting before loading is what makes closing work: a call that loads the block before
  // CloseThreadRegistry clears it is already counted, so the close waits for it; a call that loads
  // afterwards sees null and does nothing.
  TBlockUse() {
    g_users.fetch_add(1);
    block_ = g_block.load();
  }
  ~TBlockUse() { g_users.fetch_sub(1); }
  TBlockUse(const TBlockUse&) = delete;
  TBlockUse& operator=(const TBlockUse&) = delete;
  TRegistryBlock* operator->() const { return block_; }
  TRegistryBlock& operator*() const { return *block_; }
  explicit operator bool() const { return block_ != nullptr; }

private:
  TRegistryBlock* block_;
};

char* CopyText(const char* text) { return text && *text ? strdup(text) : nullptr; }
char* CopyText(std::string_view text) { return text.empty() ? nullptr : strndup(text.data(), text.size()); }

void FreeEntry(TThreadEntry* entry) {
  std::free(entry->name);
  std::free(entry->className);
  std::free(entry);
}

// Takes the entry out of the list that link points into.
TThreadEntry* Unlink(TThreadEntry** link) {
  TThreadEntry* entry = *link;
  *link = entry->next;
  entry->next = nullptr;
  return entry;
}

TThreadEntry** FindLink(TRegistryBlock& block, pid_t threadId) {
  TThreadEntry** link = &block.head;
  while (*link && (*link)->threadId != threadId) link = &(*link)->next;
  return link;
}

// Walks a pointer to the link rather than to the entry, so the head and inner entries are unlinked
// the same way without a separate previous pointer.
void RemoveEndedThreads(TRegistryBlock& block) {
  TThreadEntry** link = &block.head;
  while (*link) {
    if (ThreadIsAlive((*link)->threadId)) {
      link = &(*link)->next;
    } else {
      FreeEntry(Unlink(link));
    }
  }
}

void FreeAllEntries(TRegistryBlock& block) {
  while (block.head) FreeEntry(Unlink(&block.head));
}

std::string HexId(pid_t threadId) {
  char text[16];
  std::snprintf(text, sizeof text, "$%x", static_cast<unsigned>(threadId));
  return text;
}

// A forked child is another process: the block it inherited is its parent's, shared,
// and stays so. The child goes on without a registry.
void LeaveParentsBlock() {
  if (TRegistryBlock* block = g_block.exchange(nullptr)) UnmapRegistryBlock(block, false);
  // The child has none of the parent's other threads, so any use counts they held are dropped
  // along with the block.
  g_users.store(0);
  g_mainThread.store(0);
}

}  // namespace

void OpenThreadRegistry() {
  if (g_block.load()) return;
  static std::once_flag forkHandler;
  std::call_once(forkHandler, [] { OnForkInChild(&LeaveParentsBlock); });
  bool created = false;
  TRegistryBlock* block = MapRegistryBlock(created);
  const std::vector<pid_t> threads = ListProcessThreads();
  g_mainThread.store(threads.empty() ? ProcessId() : threads.front());
  g_block.store(block);
  // Only the opener that creates the block names the main thread; an existing block keeps its
  // entries.
  if (created) SetThreadEntry(g_mainThread.load(), "main thread");
}

void CloseThreadRegistry() {
  TRegistryBlock* block = g_block.exchange(nullptr);
  if (!block) return;
  while (g_users.load() != 0) std::this_thread::yield();
  // fetch_sub returns the count before the decrement, so 1 means this was the last user of the
  // block.
  const bool last = block->references.fetch_sub(1) == 1;
  if (last) {
    LockRegistryMutex(block->listMutex);
    FreeAllEntries(*block);
    UnlockRegistryMutex(block->listMutex);
  }
  UnmapRegistryBlock(block, last);
}

bool ThreadRegistryIsOpen() { return g_block.load() != nullptr; }

void SetThreadEntry(pid_t threadId, std::string_view name, pid_t creatorThread,
                    std::uintptr_t creatorAddress, std::string_view className) {
  TBlockUse block;
  if (!block) return;
  LockRegistryMutex(block->listMutex);
  TThreadEntry** link = FindLink(*block, threadId);
  // The old entry is unlinked first and freed only after the new one has copied what it keeps from
  // it. With neither a name nor a creator address, nothing is added back, so the entry is removed.
  // For example, naming a running worker keeps its creator address, creator thread and class.
  TThreadEntry* old = *link ? Unlink(link) : nullptr;
  if ((!name.empty() || creatorAddress != 0) && ThreadIsAlive(threadId)) {
    auto* entry = static_cast<TThreadEntry*>(std::calloc(1, sizeof(TThreadEntry)));
    if (entry) {
      entry->threadId = threadId;
      entry->name = name.empty() ? CopyText(old ? old->name : nullptr) : CopyText(name);
      entry->className = className.empty() ? CopyText(old ? old->className : nullptr) : CopyText(className);
      entry->creatorAddress = creatorAddress != 0 || !old ? creatorAddress : old->creatorAddress;
      entry->creatorThread = creatorThread != 0 || !old ? creatorThread : old->creatorThread;
      entry->next = block->head;
      block->head = entry;
    }
  }
  if (old) FreeEntry(old);
  RemoveEndedThreads(*block);
  UnlockRegistryMutex(block->listMutex);
}

ThreadTitleInfo ThreadTitle(pid_t threadId, bool forceShow) {
  ThreadTitleInfo info;
  const std::string hexId = HexId(threadId);
  TBlockUse block;
  if (!block || !LockRegistryMutexFor(block->listMutex, 50)) {
    info.title = "thread " + hexId;
    return info;
  }
  // Name and class are copied into strings before unlocking, because another thread may free the
  // entry right after.
  const TThreadEntry* entry = *FindLink(*block, threadId);
  const std::string name = entry && entry->name ? entry->name : "";
  const std::string className = entry && entry->className ? entry->className : "";
  if (entry) {
    info.creatorAddress = entry->creatorAddress;
    info.creatorThread = entry->creatorThread;
  }
  UnlockRegistryMutex(block->listMutex);
  if (name == "-" && !forceShow) return ThreadTitleInfo{};
  if (!name.empty() && name != "-") {
    info.title = name + " (" + hexId + ")";
  } else {
    info.title = "thread " + hexId;
    if (!className.empty()) info.title += " (" + className + ")";
  }
  return info;
}

pid_t MainThreadId() {
  const pid_t main = g_mainThread.load();
  return main != 0 ? main : ProcessId();
}
