/*
 * Checks the text layout of the module and hardware lists on fixed input, then runs the real scans
 * of this process's loaded modules and the machine's devices and checks properties that any result
 * must have.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "crash/report/HardwareList.h"
#include "crash/report/ModuleList.h"

namespace {

// Each line holds the base in hex with at least eight digits, the file name padded to one more
// than the longest name (19 + 1 = 20), the version after ".so." padded to one more than the
// longest version (5 + 1 = 6), then the directory; a name without a version gets blanks.
TEST(ModuleListTest, ColumnsPaddedToOneMoreThanTheLongest) {
  EXPECT_EQ(FormatModuleList({{0x400000, "/opt/app/BrenvollAdmin"},
                              {0x7f1234560000, "/usr/lib/libQt6Core.so.6.4.2"},
                              {0x1000, "/lib/libc.so.6"}}),
            "modules:\r\n"
            "00400000 BrenvollAdmin             /opt/app\r\n"
            "7f1234560000 libQt6Core.so.6.4.2 6.4.2 /usr/lib\r\n"
            "00001000 libc.so.6           6     /lib");
  EXPECT_EQ(FormatModuleList({}), "modules:");
}

TEST(ModuleListTest, ListsTheProgramFirstAndTheCLibraryWithItsVersion) {
  const std::vector<TLoadedModule> modules = ListLoadedModules();
  ASSERT_FALSE(modules.empty());
  EXPECT_TRUE(modules.front().path.ends_with("/ReportTest")) << modules.front().path;
  auto libc = std::find_if(modules.begin(), modules.end(), [](const TLoadedModule& module) {
    return module.path.find("/libc.so") != std::string::npos;
  });
  ASSERT_NE(libc, modules.end());
  // A module base must be page-aligned, a multiple of 4096.
  EXPECT_EQ(libc->base % 4096, 0u);
  EXPECT_NE(FormatModuleList(modules).find(" libc.so.6 "), std::string::npos);
}

// Classes whose names differ in case only are one class, named as by its first device.
TEST(HardwareListTest, ClassesAndDevicesSortedWithoutRegardToCase) {
  // Devices within a class also sort ignoring case, so "an adapter" comes before "Wi-Fi 6 AX201";
  // a driver version appears in parentheses, and an empty one adds nothing.
  EXPECT_EQ(FormatHardwareList({{"usb", "xHCI Host Controller", ""},
                                {"Network controller", "Wi-Fi 6 AX201", "6.1.0"},
                                {"block", "sda", ""},
                                {"USB", "Ethernet Adapter", ""},
                                {"network controller", "an adapter", ""}}),
            "hardware:\r\n"
            "+ block\r\n"
            "  - sda\r\n"
            "+ network controller\r\n"
            "  - an adapter\r\n"
            "  - Wi-Fi 6 AX201 (driver 6.1.0)\r\n"
            "+ USB\r\n"
            "  - Ethernet Adapter\r\n"
            "  - xHCI Host Controller");
  EXPECT_EQ(FormatHardwareList({}), "hardware:");
}

TEST(HardwareListTest, ScanLeavesOutVirtualDevicesAndNamesEveryOne) {
  // Every scanned device must have a class and a name, and no device of class bdi may be listed.
  for (const THardwareDevice& device : ScanHardware()) {
    EXPECT_FALSE(device.className.empty());
    EXPECT_FALSE(device.name.empty()) << device.className;
    EXPECT_NE(device.className, "bdi") << "a virtual class was listed";
  }
}

}  // namespace
