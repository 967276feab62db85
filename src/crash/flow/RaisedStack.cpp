#include "crash/flow/RaisedStack.h"

#include <algorithm>

#include "crash/code/GuardedRead.h"
#include "crash/threads/AlternateStack.h"

namespace {

constexpr std::size_t Kept = 4;
// How far above the raise the stack is recorded: the frames out to the handler that
// reports the exception lie well within it.
constexpr std::uintptr_t kItemReach = 64 * 1024;

struct ThreadRecords {
  RaisedStack records[Kept];
  std::size_t next = 0;
  bool faultPending = false;  // records[pending] holds a fault for the next throw
  std::size_t pending = 0;
};

thread_local ThreadRecords threadRecords;

void WalkFrames(RaisedStack& record, std::uintptr_t framePointer, std::uintptr_t low,
                std::uintptr_t high) {
  const std::size_t capacity = sizeof record.frames / sizeof record.frames[0];
  // A frame lies above the previous one and within the stack; the chain ends where a
  // frame breaks that rule (code built without frame pointers ends it early).
  std::uintptr_t frame = framePointer;
  std::uintptr_t previous = 0;
  while (record.count < capacity && frame != 0 && frame % sizeof(void*) == 0 && frame > previous) {
    std::uintptr_t slots[2];
    if (high != 0) {
      if (frame < low || frame + sizeof slots > high) break;
      slots[0] = reinterpret_cast<const std::uintptr_t*>(frame)[0];
      slots[1] = reinterpret_cast<const std::uintptr_t*>(frame)[1];
    } else if (!GuardedRead(frame, slots, sizeof slots)) {
      break;  // stack bounds unknown: each frame is read without faulting
    }
    const std::uintptr_t returnAddress = slots[1];
    if (returnAddress == 0) break;
    record.frames[record.count++] = returnAddress;
    previous = frame;
    frame = slots[0];
  }
}

}  // namespace

const RaisedStack* FindRaisedStack(const void* object) {
  if (object == nullptr) return nullptr;
  for (const RaisedStack& record : threadRecords.records) {
    if (record.object == object) return &record;
  }
  return nullptr;
}

RaisedStack& RecordRaise(const void* object, std::uintptr_t address, std::uintptr_t framePointer) {
  ThreadRecords& records = threadRecords;
  if (records.faultPending) {
    records.faultPending = false;
    RaisedStack& fault = records.records[records.pending];
    fault.object = object;
    return fault;
  }
  RaisedStack& record = records.records[records.next];
  records.next = (records.next + 1) % Kept;
  record.object = object;
  record.address = address;
  record.count = 0;
  record.frames[record.count++] = address;
  const TThreadStack stack = CurrentThreadStack();
  WalkFrames(record, framePointer, stack.low, stack.high);
  record.itemCount = 0;
  if (stack.high != 0 && framePointer >= stack.low && framePointer < stack.high) {
    // The items are taken from the outermost slot inwards until the record is full, so
    // the reach is bounded to keep the frames nearest the raise.
    const std::uintptr_t end = framePointer + std::min<std::uintptr_t>(stack.high - framePointer, kItemReach);
    const std::size_t capacity = sizeof record.items / sizeof record.items[0];
    record.itemCount = CaptureStackItems(framePointer, end, framePointer, record.items, capacity);
  }
  return record;
}

void RecordFaultForNextThrow(std::uintptr_t address, std::uintptr_t framePointer) {
  ThreadRecords& records = threadRecords;
  records.faultPending = false;
  RaisedStack& record = RecordRaise(nullptr, address, framePointer);
  records.pending = static_cast<std::size_t>(&record - records.records);
  records.faultPending = true;
}
