// The byte patterns of the call instructions that can end just before a return address.
#include "crash/code/GuardedRead.h"
#include "crash/stack/CallPattern.h"
#include "crash/stack/RecordedItems.h"

namespace {

// The ModRM byte of FF /2 (near call) or FF /3 (far call through memory).
bool IsIndirectCallModRm(uint8_t modrm) { return (modrm & 0x30) == 0x10; }

}  // namespace

bool EndsWithCallInstruction(const uint8_t (&bytes)[8]) {
  // bytes[8 - n] is the byte n positions before the return address.
  auto before = [&](int n) { return bytes[8 - n]; };
  if (before(5) == 0xE8) return true;  // call rel32
  // FF /2 with nothing, one byte (disp8 or SIB), two bytes (SIB + disp8), a 32-bit
  // displacement (also RIP-relative: FF 15), or SIB + disp32 after the ModRM byte. A REX
  // prefix stands before the FF and changes none of these positions.
  for (int opcodeAt : {2, 3, 4, 6, 7})
    if (before(opcodeAt) == 0xFF && IsIndirectCallModRm(before(opcodeAt - 1))) return true;
  return false;
}

bool FollowsCallInstructionIn(const MemoryReader& memory, uintptr_t returnAddress) {
  uint8_t bytes[8];
  return returnAddress >= 8 && memory.ReadExactly(returnAddress - 8, bytes, sizeof bytes) &&
         EndsWithCallInstruction(bytes);
}

bool FollowsCallInstruction(uintptr_t returnAddress) {
  uint8_t bytes[8];
  return returnAddress >= 8 && GuardedReadSome(returnAddress - 8, bytes, sizeof bytes) == sizeof bytes &&
         EndsWithCallInstruction(bytes);
}
