#pragma once
// The user's number format as the C library's locale settings give it.
// Not for a signal handler (it loads locale data).

// The decimal separator of the number locale named by LC_ALL, LC_NUMERIC or LANG, read
// now; '.' when that locale is unknown or its separator is not a single byte.
char SystemDecimalSeparator();
