#pragma once
// Which DNS servers the mail-exchanger lookup asks. Not for a signal handler.
#include <string>
#include <string_view>
#include <vector>

// The IPv4 addresses of the "nameserver" lines of a resolver configuration, in order.
std::vector<std::string> ParseNameServers(std::string_view resolvConf);

// The machine's DNS servers: the "nameserver" lines of /etc/resolv.conf, or of the file
// that BRENVOLL_RESOLV_CONF names when it is set. Possibly empty.
std::vector<std::string> GetDnsServers();

// The two root servers a lookup without configured servers starts from. The variable
// BRENVOLL_DNS_ROOTS (addresses separated by ",") replaces them, so that tests can stand
// in roots of their own on loopback.
std::vector<std::string> DnsRootServers();
