/*
 * Serves memory reads from a direct-mapped cache of 64 pages of 4096 bytes. Each page is filled
 * once through the guarded read and reused until another page maps to the same slot. Read splits a
 * request at page boundaries and stops at the first byte that could not be read.
 */
#include "crash/stack/PageCachedReader.h"

#include <algorithm>
#include <cstring>

TPageCachedReader::TPageCachedReader(const TReadableRanges& snapshot)
    : snapshot_(snapshot), pages_(kPages), bytes_(kPages * kPageSize) {}

const uint8_t* TPageCachedReader::PageAt(uintptr_t start, size_t& valid) const {
  // Pages 64 × 4096 bytes apart share a slot and evict each other.
  const size_t slot = (start / kPageSize) % kPages;
  Page& page = pages_[slot];
  uint8_t* bytes = bytes_.data() + slot * kPageSize;
  if (page.start != start) {
    page.start = start;
    // valid may be shorter than a page when the guarded read stops early.
    page.valid = snapshot_.IsReadable(start) ? GuardedReadSome(start, bytes, kPageSize) : 0;
  }
  valid = page.valid;
  return bytes;
}

size_t TPageCachedReader::Read(uintptr_t address, void* buffer, size_t length) const {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t copied = 0;
  while (copied < length) {
    const uintptr_t at = address + copied;
    if (at < address) break;  // wrapped around the top of the address space
    const uintptr_t start = at & ~uintptr_t(kPageSize - 1);
    size_t valid;
    const uint8_t* page = PageAt(start, valid);
    const size_t offset = at - start;
    // Reaching an unreadable byte ends the copy, so the returned count may be short of length.
    if (offset >= valid) break;
    const size_t piece = std::min(length - copied, valid - offset);
    std::memcpy(out + copied, page + offset, piece);
    copied += piece;
  }
  return copied;
}
