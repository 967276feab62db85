/*
 * Implements three pieces. The first is the name test, which walks an exception's chain of class
 * records. The second is the %s pattern filler. The third is the constructor of the signal
 * exception, which copies its text into a fixed buffer and allocates nothing.
 */
#include "base/Exceptions.h"

#include <strings.h>

#include <cstring>

bool Exception::InheritsFrom(std::string_view className) const noexcept {
  for (const ExceptionClass* c = &Class(); c != nullptr; c = c->parent) {
    std::string_view name = c->name;
    // The lengths are compared first so that strncasecmp compares whole names: "EStream" never
    // matches "EStreamError".
    if (name.size() == className.size() &&
        strncasecmp(name.data(), className.data(), name.size()) == 0) {
      return true;
    }
  }
  return false;
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 64);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (pattern[i + 1] == 's' && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

EExternal::EExternal(int signal, int code, unsigned long address, const char* text) noexcept
    : Exception(std::string()), signal_(signal), code_(code), address_(address) {
  // strncpy is async-signal-safe in practice and allocates nothing.
  std::strncpy(text_, text, sizeof text_ - 1);
  // strncpy leaves the buffer unterminated when the text fills it, so the last byte is always set.
  text_[sizeof text_ - 1] = '\0';
}
