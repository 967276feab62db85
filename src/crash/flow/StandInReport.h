#pragma once
// A short report of a request: the exception's class and message, its address and the
// faulting thread, with the addresses recorded at the raise. It stands in until the full
// report is composed. Not for signal handlers.

#include <string>

#include "crash/flow/ExceptionRequest.h"

std::string ComposeStandInReport(const ExceptionRequest& request);
