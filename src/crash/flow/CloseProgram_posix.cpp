/*
 * Ends the process at once through _exit, skipping atexit handlers and stdio flushing.
 */
#include <unistd.h>

#include "crash/flow/ReportException.h"

void CloseProgram() { ::_exit(1); }
