#pragma once
// Chains of calls in this test program whose stacks the tests trace: while they are live,
// after they have returned (from a recorded list), and while one of them is stopped by a
// fault.
#include <string>

#include "crash/stack/RecordedItems.h"

extern "C" {
// LiveOuter -> LiveMiddle -> LiveInner, which traces its own stack.
std::string* LiveOuter(int depth);
// RecordOuter -> RecordMiddle -> RecordInner, which captures its stack into items.
size_t RecordOuter(TRecordedItem* items, size_t capacity);
// FaultOuter -> qsort -> FaultCompare -> FaultInner, which writes through a null pointer.
void FaultOuter(volatile int* target);
}
