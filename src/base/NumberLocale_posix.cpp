#include "base/NumberLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

char SystemDecimalSeparator() {
  // A locale object of its own, so the process's current locale is left as it is.
  locale_t numbers = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (numbers == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, numbers);
  const char separator = radix && std::strlen(radix) == 1 ? radix[0] : '.';
  freelocale(numbers);
  return separator;
}
