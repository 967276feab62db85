/*
 * Enumerates the machine's devices through libudev, skipping the virtual ones, and keeps each
 * device that has both a class and a name, together with its driver module's version when one is
 * declared. Every udev object is owned by a unique_ptr with its unref function, so an early return
 * releases it.
 */
#include <libudev.h>

#include <memory>
#include <string_view>

#include "base/FileBytes.h"
#include "crash/report/HardwareList.h"
#include "crash/report/TextLines.h"

namespace {

std::string Text(const char* value) { return value != nullptr ? value : ""; }

// Gives the first non-empty value among the properties, in order; empty if none has one.
std::string FirstOf(udev_device* device, std::initializer_list<const char*> properties) {
  for (const char* property : properties) {
    std::string value = Text(udev_device_get_property_value(device, property));
    if (!value.empty()) return value;
  }
  return {};
}

// The model or product name; empty for the kernel's own bookkeeping devices (memory
// blocks, clock sources, ...), which have none and are left out.
std::string DeviceName(udev_device* device) {
  std::string name = FirstOf(device, {"ID_MODEL_FROM_DATABASE", "ID_MODEL"});
  if (name.empty()) name = std::string(TrimmedText(Text(udev_device_get_sysattr_value(device, "product"))));
  return name;
}

// The version a loadable driver module declares; built-in drivers have none.
std::string DriverVersion(udev_device* device) {
  const std::string driver = Text(udev_device_get_driver(device));
  std::string version;
  // The driver name becomes a path component under /sys/module, so a name containing '/' is
  // refused. A missing or unreadable version file also gives an empty version.
  if (driver.empty() || driver.find('/') != std::string::npos ||
      ReadFileBytes("/sys/module/" + driver + "/version", version) != 0) {
    return {};
  }
  return std::string(TrimmedText(version));
}

}  // namespace

std::vector<THardwareDevice> ScanHardware() {
  std::vector<THardwareDevice> devices;
  std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
  if (!context) return devices;
  std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumeration(
      udev_enumerate_new(context.get()), udev_enumerate_unref);
  if (!enumeration || udev_enumerate_scan_devices(enumeration.get()) < 0) return devices;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
    const char* path = udev_list_entry_get_name(entry);
    // Virtual devices are software, as the list leaves out.
    if (path == nullptr || std::string_view(path).starts_with("/sys/devices/virtual/")) continue;
    std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
        udev_device_new_from_syspath(context.get(), path), udev_device_unref);
    if (!device) continue;
    // The database's PCI class comes first; other devices fall back to their subsystem name.
    std::string className = FirstOf(device.get(), {"ID_PCI_CLASS_FROM_DATABASE"});
    if (className.empty()) className = Text(udev_device_get_subsystem(device.get()));
    std::string name = DeviceName(device.get());
    // Devices lacking either a class or a name are left out rather than listed with a blank.
    if (className.empty() || name.empty()) continue;
    devices.push_back({std::move(className), std::move(name), DriverVersion(device.get())});
  }
  return devices;
}
