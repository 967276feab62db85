/*
 * Resolves a path from a file dialog one component at a time: each component missing on disk is
 * replaced by the single entry of its folder whose shown form matches it.
 */
#include "shell/PathOnDisk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace {
// lstat, so a dangling symbolic link still counts as existing.
bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of folder shown as name, or nothing when none or several are.
std::optional<std::string> OnlyEntryShownAs(
    const std::string& folder, const std::string& name,
    const std::function<std::string(const std::string&)>& shownForm) {
  // An empty folder is the start of a relative path, read as the current folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    // An entry equal to the name itself would already exist, so it is skipped.
    if (candidate != name && shownForm(candidate) == name) {
      found = candidate;
      ++matches;
    }
  }
  ::closedir(dir);
  // Several matches are ambiguous and count as none.
  return matches == 1 ? found : std::nullopt;
}
}  // namespace

std::string PathOnDisk(const std::string& shown,
                       const std::function<std::string(const std::string&)>& shownForm) {
  // A path that already exists needs no walk.
  if (shown.empty() || Exists(shown)) return shown;
  std::string resolved;
  size_t at = 0;
  while (at < shown.size()) {
    const size_t slash = shown.find('/', at);
    const size_t end = slash == std::string::npos ? shown.size() : slash;
    const std::string name = shown.substr(at, end - at);
    std::string next = resolved + name;
    // Empty components, from a leading "/" or "//", are kept as given: "/a" starts with an empty
    // name and resolved "/".
    if (!name.empty() && !Exists(next)) {
      if (auto entry = OnlyEntryShownAs(resolved, name, shownForm)) next = resolved + *entry;
    }
    resolved = next;
    if (slash != std::string::npos) resolved += '/';
    at = end + 1;
  }
  return resolved;
}
