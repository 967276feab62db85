#pragma once
// Our own memory read a page at a time through the guarded read, the pages kept for the
// trace: decoding a function reads a few bytes per instruction, and one system call per
// page instead of per instruction makes the first analysis of a function cheap. Pages
// outside the snapshot's readable ranges are not read. Allocates: not for signal handlers.
#include <cstdint>
#include <vector>

#include "crash/code/GuardedRead.h"

class TPageCachedReader : public MemoryReader {
public:
  explicit TPageCachedReader(const TReadableRanges& snapshot);
  size_t Read(uintptr_t address, void* buffer, size_t length) const override;

private:
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kPages = 64;  // direct-mapped by page number
  struct Page {
    uintptr_t start = 1;  // no page starts at 1: empty
    size_t valid = 0;     // bytes that could be read
  };
  const TReadableRanges& snapshot_;
  mutable std::vector<Page> pages_;
  mutable std::vector<uint8_t> bytes_;

  const uint8_t* PageAt(uintptr_t start, size_t& valid) const;
};
