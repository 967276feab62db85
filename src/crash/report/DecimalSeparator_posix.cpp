/*
 * Reads the decimal separator of the numeric locale that the environment names, once, and caches
 * it. It is ',' when none of LC_ALL, LC_NUMERIC or LANG is set non-empty, or when the locale
 * cannot be made.
 */
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "crash/report/ReportFormat.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

char ReadSeparator() {
  if (!Set("LC_ALL") && !Set("LC_NUMERIC") && !Set("LANG")) return ',';
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
  if (numeric == locale_t(0)) return ',';
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  const char separator = radix != nullptr && radix[0] != '\0' ? radix[0] : ',';
  freelocale(numeric);
  return separator;
}

}  // namespace

char UserDecimalSeparator() {
  static const char separator = ReadSeparator();
  return separator;
}
