/*
 * Formats the scanned devices as the report's hardware section, sorted and grouped by class.
 */
#include "crash/report/HardwareList.h"

#include <strings.h>

#include <algorithm>

#include "crash/report/ReportFormat.h"

namespace {

int CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

}  // namespace

std::string FormatHardwareList(std::vector<THardwareDevice> devices) {
  // stable_sort keeps devices of equal class and name in scan order.
  std::stable_sort(devices.begin(), devices.end(), [](const THardwareDevice& a, const THardwareDevice& b) {
    const int byClass = CompareNoCase(a.className, b.className);
    return byClass != 0 ? byClass < 0 : CompareNoCase(a.name, b.name) < 0;
  });
  std::string list = "hardware:";
  const std::string* currentClass = nullptr;
  for (const THardwareDevice& device : devices) {
    // Classes compare without regard to case, so "Network" and "network" fall into one group,
    // shown with the first spelling.
    if (currentClass == nullptr || CompareNoCase(*currentClass, device.className) != 0) {
      list += kReportLineBreak;
      list += "+ " + device.className;
      currentClass = &device.className;
    }
    list += kReportLineBreak;
    list += "  - " + device.name;
    if (!device.driverVersion.empty()) list += " (driver " + device.driverVersion + ")";
  }
  return list;
}
