/*
 * Every Add call copies only while length_ + 1 < capacity_, so text past the end is silently
 * dropped. Terminate then writes '\0' at length_, keeping the buffer a C string after each call.
 * Numbers are formed backwards in a small local array and copied out in reverse.
 */
#pragma once
// Text built in a fixed buffer without allocating, for the signal path. Async-signal-safe.

#include <cstddef>
#include <cstdint>

class SafeText {
public:
  SafeText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { Terminate(); }

  SafeText& Add(const char* text) {
    while (text && *text && length_ + 1 < capacity_) buffer_[length_++] = *text++;
    return Terminate();
  }
  // Lower-case hex digits, at least minDigits.
  SafeText& AddHex(std::uintptr_t value, int minDigits = 8) {
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value != 0 || count < minDigits);
    while (count > 0 && length_ + 1 < capacity_) buffer_[length_++] = digits[--count];
    return Terminate();
  }
  SafeText& AddDecimal(long long value) {
    char digits[24];
    int count = 0;
    // Negating in unsigned arithmetic gives LLONG_MIN its magnitude without signed overflow. -42
    // is formed as "24-" and copied out as "-42".
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[count++] = '-';
    while (count > 0 && length_ + 1 < capacity_) buffer_[length_++] = digits[--count];
    return Terminate();
  }

  const char* Text() const { return buffer_; }
  std::size_t Length() const { return length_; }

private:
  SafeText& Terminate() {
    // With zero capacity nothing is written, not even the terminator.
    if (capacity_ > 0) buffer_[length_] = '\0';
    return *this;
  }
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};
