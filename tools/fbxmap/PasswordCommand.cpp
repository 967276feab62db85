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
  if (plain.size() > kSmtpPasswordMaxLength) {
    std::fprintf(stderr, "fbxmap: a password keeps at most %zu characters\n", kSmtpPasswordMaxLength);
    return 1;
  }
  std::string stored = EncipherStoredPassword(plain, argv[1], argv[2]);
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
