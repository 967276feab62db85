/*
 * Three chains of noinline calls whose frames the tests expect to find by name. One traces its own
 * stack, one captures its stack words into a list, and one faults inside a qsort comparator.
 * extern "C" keeps the names unmangled in the traced text. The empty asm with a memory clobber
 * after each call keeps that call from becoming a tail jump, so every caller's frame stays on the
 * stack.
 */
#include "LiveFrames.h"

#include <cstdlib>

#include "crash/stack/TraceStack.h"

namespace {

volatile int* faultTarget;

}  // namespace

extern "C" {

__attribute__((noinline)) std::string* LiveInner(int depth) {
  auto* text = new std::string(TraceStack({}).text);
  asm volatile("" ::: "memory");
  return depth ? text : nullptr;
}

__attribute__((noinline)) std::string* LiveMiddle(int depth) {
  std::string* text = LiveInner(depth + 1);
  asm volatile("" ::: "memory");
  return text;
}

__attribute__((noinline)) std::string* LiveOuter(int depth) {
  std::string* text = LiveMiddle(depth + 1);
  asm volatile("" ::: "memory");
  return text;
}

__attribute__((noinline)) size_t RecordInner(TRecordedItem* items, size_t capacity) {
  const auto here = uintptr_t(__builtin_frame_address(0));
  // The stack end is the end of the mapping that contains this frame's address.
  const size_t count = CaptureStackItems(0, StackMappingEnd(here), 0, items, capacity);
  asm volatile("" ::: "memory");
  return count;
}

__attribute__((noinline)) size_t RecordMiddle(TRecordedItem* items, size_t capacity) {
  const size_t count = RecordInner(items, capacity);
  asm volatile("" ::: "memory");
  return count;
}

__attribute__((noinline)) size_t RecordOuter(TRecordedItem* items, size_t capacity) {
  const size_t count = RecordMiddle(items, capacity);
  asm volatile("" ::: "memory");
  return count;
}

__attribute__((noinline)) void FaultInner(int value) {
  *faultTarget = value;
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) int FaultCompare(const void* a, const void* b) {
  // FaultInner writes through the pointer FaultOuter stored. With null, the fault happens inside a
  // comparator called by qsort, so the trace must cross library frames.
  FaultInner(*static_cast<const int*>(a));
  asm volatile("" ::: "memory");
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

__attribute__((noinline)) void FaultOuter(volatile int* target) {
  // The target is kept in a global because qsort fixes the comparator's signature, leaving no way
  // to pass it.
  faultTarget = target;
  int values[] = {3, 1, 2};
  std::qsort(values, 3, sizeof values[0], FaultCompare);
  asm volatile("" ::: "memory");
}

}  // extern "C"
