/*
 * Turns the module list into the report's column block. A first pass splits each path into file
 * name and folder, reads the version from the name, and tracks the widest name and version. A
 * second pass writes one padded line per module under the "modules:" heading.
 */
#include "crash/report/ModuleList.h"

#include <algorithm>
#include <cstdio>

#include "crash/report/ReportFormat.h"
#include "crash/report/SystemTexts.h"

namespace {

struct TModuleColumns {
  std::string base, name, version, folder;
};

// Pads with blanks up to width but never shortens a longer text.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

}  // namespace

std::string FormatModuleList(const std::vector<TLoadedModule>& modules) {
  std::vector<TModuleColumns> rows;
  size_t nameWidth = 0, versionWidth = 0;
  for (const TLoadedModule& module : modules) {
    char base[24];
    // Pads to at least 8 hex digits, and longer addresses keep all their digits; 24 bytes hold 16
    // digits.
    std::snprintf(base, sizeof base, "%08llx", static_cast<unsigned long long>(module.base));
    const size_t slash = module.path.rfind('/');
    std::string name = slash == std::string::npos ? module.path : module.path.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : module.path.substr(0, slash);
    // A file directly under the root has its slash at 0 and an empty folder, which is shown as
    // "/".
    if (folder.empty() && slash == 0) folder = "/";
    std::string version = SharedObjectVersion(name);
    nameWidth = std::max(nameWidth, name.size());
    versionWidth = std::max(versionWidth, version.size());
    rows.push_back({base, std::move(name), std::move(version), std::move(folder)});
  }
  std::string list = "modules:";
  for (const TModuleColumns& row : rows) {
    list += kReportLineBreak;
    // One column more than the widest value leaves at least one blank: with names "a.so" and
    // "libc.so.6", both are padded to 10.
    list += row.base + " " + Padded(row.name, nameWidth + 1) + Padded(row.version, versionWidth + 1) + row.folder;
  }
  return list;
}
