// The process's threads as the kernel lists them.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "crash/threads/ThreadRegistry.h"

std::vector<pid_t> ListProcessThreads() {
  std::vector<pid_t> threads;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return threads;
  while (const dirent* item = readdir(tasks)) {
    char* end = nullptr;
    const long id = std::strtol(item->d_name, &end, 10);
    // Only names that are entirely a positive decimal number count, so "." and ".." are skipped.
    if (end != item->d_name && *end == '\0' && id > 0) threads.push_back(static_cast<pid_t>(id));
  }
  closedir(tasks);
  const auto main = std::find(threads.begin(), threads.end(), getpid());
  // The main thread, whose id equals the process id, is rotated to the front; the others keep
  // their order.
  if (main != threads.end()) std::rotate(threads.begin(), main, main + 1);
  return threads;
}

pid_t CurrentThreadId() { return gettid(); }
