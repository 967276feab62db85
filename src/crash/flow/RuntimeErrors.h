#pragma once
// The run-time errors that end a program, reported instead of printed: a failed
// assertion, a pure virtual call and std::terminate (an exception leaving a noexcept
// function or thrown during unwinding) become an FbxException whose text is what the C
// or C++ library would have printed. None can continue. While the reporter is not
// installed the libraries' own routines run.
//
// Not for signal handlers.

#include <string>

void InstallRuntimeErrors();
void RemoveRuntimeErrors();

// The text std::terminate prints for the exception being handled (or for none).
std::string TerminateText();
