#pragma once
// Whether the machine has a network connection for the SMTP routes. Not for a signal
// handler.
#include <string_view>

// True when an interface other than loopback is up with an IPv4 address and the routing
// table has a default route.
bool IsOnline();

// Whether the text of /proc/net/route holds a default route that is up.
bool HasDefaultRoute(std::string_view procNetRoute);
