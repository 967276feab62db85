#pragma once
// Finding the mail server of a recipient's domain with DNS questions of our own. Blocking
// (up to 5 seconds per awaited reply, up to 14 questions); not for a signal handler.
#include <string>
#include <string_view>

// The domain of a recipient address: the text after its first "@" (the whole text without
// one), without a trailing ">".
std::string MailDomain(std::string_view address);

// The last three labels of a domain; the domain itself when it has three or fewer.
std::string ReducedDomain(std::string_view domain);

// The host name of the recipient's mail exchanger, or empty. Asks the machine's DNS
// servers; without any, follows the name-server referrals down from the root servers.
// The first record of the answer is taken, whatever its preference.
std::string FindMailExchanger(std::string_view address);
