#pragma once
// Checks that texts occur in a report one after the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each text must be found after the one before.
inline void ExpectInOrder(const std::string& report, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = report.find(text, at);
    ASSERT_NE(found, std::string::npos) << "\"" << text << "\" missing after offset " << at << " in\n" << report;
    at = found + text.size();
  }
}
