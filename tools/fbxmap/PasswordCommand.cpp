// fbxmap password SERVER ACCOUNT: the stored form of an SMTP password for the reporter
// settings (SmtpPassword), read from the first line of standard input so that it never
// shows in a process list, written as a C++ string literal.
#include <cstdio>
#include <iostream>
#include <string>

#include "crash/mail/StoredPassword.h"

int RunPasswordCommand(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fbxmap password SERVER ACCOUNT < plain-password\n");
    return 2;
  }
  std::string plain;
  std::getline(std::cin, plain);
  std::string stored = EncipherStoredPassword(plain, argv[1], argv[2]);
  // The setting holds 75 characters of the stored form: plain passwords up to 63.
  if (stored.size() > kSmtpPasswordMaxLength) {
    std::fprintf(stderr, "fbxmap: the stored form of so long a password does not fit the setting\n");
    return 1;
  }
  // Every byte escaped: the stored form is binary and may hold zero bytes.
  std::string literal = "std::string(\"";
  for (unsigned char byte : stored) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    literal += escape;
  }
  literal += "\", " + std::to_string(stored.size()) + ")";
  std::printf("%s\n", literal.c_str());
  return 0;
}
