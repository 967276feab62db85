// Recording the stack from inside __cxa_throw or a signal handler: no allocation, no lock,
// the stack copied in blocks through the guarded read.
#include "crash/code/GuardedRead.h"
#include "crash/stack/RecordedItems.h"

namespace {

// Chain slots remembered for flagging; a deeper chain leaves its outermost slots unflagged.
constexpr size_t kMaxChainSlots = 256;
constexpr size_t kBlockSlots = 64;

// The return-address slots (p + 8) of the frame chain from framePointer, innermost first.
size_t FrameChainSlots(uintptr_t begin, uintptr_t end, uintptr_t framePointer, uintptr_t* slots) {
  size_t count = 0;
  uintptr_t p = framePointer;
  while (p && p >= begin && p + 16 <= end && count < kMaxChainSlots) {
    slots[count++] = p + 8;
    uintptr_t next;
    if (!GuardedRead(p, &next, sizeof next) || next <= p) break;
    p = next;
  }
  return count;
}

bool IsChainSlot(const uintptr_t* slots, size_t count, uintptr_t slot) {
  for (size_t i = 0; i < count; ++i)
    if (slots[i] == slot) return true;
  return false;
}

// Values that cannot be return addresses: small numbers, pointers into the stack itself
// and non-canonical values.
bool MayBeCodeAddress(uintptr_t value, uintptr_t begin, uintptr_t end) {
  return value > 7 && (value < begin || value >= end) && value < (uintptr_t(1) << 47);
}

}  // namespace

__attribute__((noinline)) size_t CaptureStackItems(uintptr_t stackBegin, uintptr_t stackEnd,
                                                   uintptr_t framePointer, TRecordedItem* items,
                                                   size_t capacity) {
  // From our own frame, whose return address is the first one of the caller.
  if (!stackBegin) stackBegin = uintptr_t(__builtin_frame_address(0));
  if (!framePointer) framePointer = uintptr_t(__builtin_frame_address(0));
  stackBegin = (stackBegin + 7) & ~uintptr_t(7);
  stackEnd &= ~uintptr_t(7);
  if (stackBegin >= stackEnd || capacity == 0) return 0;
  uintptr_t chain[kMaxChainSlots];
  const size_t chainCount = FrameChainSlots(stackBegin, stackEnd, framePointer, chain);
  size_t written = 0;
  bool skipNext = false;
  uintptr_t block[kBlockSlots];
  for (uintptr_t blockEnd = stackEnd; blockEnd > stackBegin && written < capacity;) {
    const size_t slots = blockEnd - stackBegin >= sizeof block ? kBlockSlots : (blockEnd - stackBegin) / 8;
    const uintptr_t blockStart = blockEnd - slots * 8;
    if (!GuardedRead(blockStart, block, slots * 8)) break;
    for (size_t i = slots; i-- > 0 && written < capacity;) {
      const uintptr_t slot = blockStart + i * 8, value = block[i];
      if (skipNext) {
        skipNext = false;
        continue;
      }
      const bool onChain = IsChainSlot(chain, chainCount, slot);
      if (!MayBeCodeAddress(value, stackBegin, stackEnd) || !FollowsCallInstruction(value)) continue;
      items[written++] = {uint8_t(onChain), value};
      skipNext = onChain;
    }
    blockEnd = blockStart;
  }
  return written;
}
