#pragma once
// The SMTP password as the settings store it: enciphered twice with Blowfish in counter
// mode, keyed first with the account, then with the server name. Not for a signal handler.
#include <string>
#include <string_view>

// The longest plain password kept.
inline constexpr size_t kSmtpPasswordMaxLength = 75;

// The plain password from its stored form, cut to 75 characters.
std::string DecipherStoredPassword(std::string_view stored, std::string_view server,
                                   std::string_view account);

// The stored form of a plain password, which DecipherStoredPassword turns back into it
// (for the tool that fills the setting).
std::string EncipherStoredPassword(std::string_view plain, std::string_view server,
                                   std::string_view account);
