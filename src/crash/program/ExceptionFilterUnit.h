#pragma once
// The application's own exception handler: the expected error classes get the plain box
// captioned "Error..." with the exception's message instead of a crash report.
//
// Not for signal handlers.

#include <string_view>

class Exception;

// True for an object of one of the expected classes or a descendant (by class name, so
// classes the program never raises count as well).
bool IsExpectedError(const Exception* object);

// Registers the filter: on the main thread, before the report is built.
void RegisterExceptionFilter();
