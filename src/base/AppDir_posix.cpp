/*
 * Finds the running executable through the /proc/self/exe link, and finds its folder by cutting
 * that path after its last slash.
 */
#include "base/AppDir.h"

#include <unistd.h>

#include <climits>

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer)) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

std::string ApplicationDirectory() {
  std::string path = ExecutablePath();
  if (path.empty()) return "";
  return path.substr(0, path.rfind('/') + 1);
}
