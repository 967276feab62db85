#include "crash/mail/StoredPassword.h"

#include <cstdint>

#include "crash/Blowfish.h"

namespace {
// Start values of the counter in the two passes (first four bytes of the counter block).
constexpr uint32_t kServerPassStart = 0x5a3c9e17;
constexpr uint32_t kAccountPassStart = 0xc4e1b28d;
constexpr size_t kBlock = 8;

// Counter mode over the whole 8-byte blocks; a shorter tail stays as it is. Its own inverse.
void ApplyCounterMode(std::string& data, std::string_view key, uint32_t start) {
  TBlowfish cipher(key);
  uint64_t counter = uint64_t(start) << 32;
  for (size_t at = 0; at + kBlock <= data.size(); at += kBlock) {
    ++counter;
    uint32_t left = uint32_t(counter >> 32);
    uint32_t right = uint32_t(counter);
    cipher.EncipherBlock(left, right);
    for (int i = 0; i < 4; ++i) {
      data[at + i] = char(uint8_t(data[at + i]) ^ uint8_t(left >> (24 - 8 * i)));
      data[at + 4 + i] = char(uint8_t(data[at + 4 + i]) ^ uint8_t(right >> (24 - 8 * i)));
    }
  }
}

void RemovePadding(std::string& data) {
  if (data.empty()) return;
  size_t n = uint8_t(data.back());
  if (n < 1 || n > kBlock || n > data.size()) return;
  for (size_t i = data.size() - n; i < data.size(); ++i) {
    if (uint8_t(data[i]) != n) return;
  }
  data.resize(data.size() - n);
}

// Padding to whole blocks, always present, so that RemovePadding takes exactly it off.
void AddPadding(std::string& data) {
  size_t n = kBlock - data.size() % kBlock;
  data.append(n, char(n));
}
}  // namespace

std::string DecipherStoredPassword(std::string_view stored, std::string_view server,
                                   std::string_view account) {
  std::string data(stored);
  ApplyCounterMode(data, server, kServerPassStart);
  RemovePadding(data);
  ApplyCounterMode(data, account, kAccountPassStart);
  RemovePadding(data);
  if (data.size() > kSmtpPasswordMaxLength) data.resize(kSmtpPasswordMaxLength);
  return data;
}

std::string EncipherStoredPassword(std::string_view plain, std::string_view server,
                                   std::string_view account) {
  std::string data(plain);
  AddPadding(data);
  ApplyCounterMode(data, account, kAccountPassStart);
  AddPadding(data);
  ApplyCounterMode(data, server, kServerPassStart);
  return data;
}
