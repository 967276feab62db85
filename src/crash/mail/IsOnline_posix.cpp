/*
 * A machine counts as online only when both checks pass. getifaddrs must list an up, non-loopback
 * IPv4 interface. /proc/net/route must hold an up route to destination 00000000.
 */
#include "crash/mail/IsOnline.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <sstream>
#include <string>

#include "base/FileBytes.h"

namespace {
bool HasUpIpv4Interface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  // The loop stops at the first match, and the list is freed whenever getifaddrs succeeded.
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    found = i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
            !(i->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found;
}
}  // namespace

bool HasDefaultRoute(std::string_view procNetRoute) {
  std::istringstream lines{std::string(procNetRoute)};
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flags;
    // Lines with fewer than four fields are skipped.
    if (!(fields >> interface >> destination >> gateway >> flags)) continue;
    // The flags column is hex: 0003 is RTF_UP | RTF_GATEWAY, so that line counts.
    unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
    if (destination == "00000000" && (bits & RTF_UP)) return true;
  }
  return false;
}

bool IsOnline() {
  std::string routes;
  return HasUpIpv4Interface() && ReadFileBytes("/proc/net/route", routes) == 0 &&
         HasDefaultRoute(routes);
}
