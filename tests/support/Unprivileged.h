#pragma once
// Runs a piece of a test as an unprivileged user in a child process, so that permission
// checks bite: as "nobody" when the tests run as root, else as the user running them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>

class TempDir;

// The user and group the child runs as.
uid_t UnprivilegedUid();
gid_t UnprivilegedGid();

// Forks, drops to that user and runs body, whose result is the child's exit code. Returns
// that code, or -1 when the child could not drop its rights, died of a signal or ran
// longer than timeoutSeconds (then it is killed).
int RunUnprivileged(const std::function<int()>& body, unsigned timeoutSeconds = 20);

// Writes bytes to dir + name as a read-only file (0444) of that user, in dir opened to
// every user, so the user could put a new file in its place; returns its path.
std::string WriteReadOnlyFile(const TempDir& dir, const std::string& name, const std::string& bytes);
// Whether such a file still holds bytes, with its mode and owner; the failure names what
// changed.
testing::AssertionResult ReadOnlyFileKept(const std::string& path, const std::string& bytes);
