#pragma once
// The report's hardware list: the machine's devices grouped by class. The devices are
// read once at start-up (ScanHardware, which reads sysfs through udev and so must not
// run while threads are held or in a signal handler); the list is formatted from that
// copy when a report is composed.
#include <string>
#include <vector>

struct THardwareDevice {
  std::string className;
  std::string name;
  std::string driverVersion;  // the version of a loadable driver module; empty otherwise
};

// The present, non-virtual devices of the machine that have a model or product name;
// empty where udev cannot enumerate. Takes tens of milliseconds.
std::vector<THardwareDevice> ScanHardware();

// "hardware:", then per class "+ class" and per device "  - name" with " (driver
// version)" when the driver has a version; classes and devices sorted by name without
// regard to case.
std::string FormatHardwareList(std::vector<THardwareDevice> devices);
