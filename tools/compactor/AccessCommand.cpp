/*
 * Builds the argument list that runs Access on one database. Quotes around configured paths are
 * stripped with FieldPath, and a path that looks like a Windows program gets "wine" put in front.
 */
#include "AccessCommand.h"

#include <strings.h>

namespace {

bool IsWindowsProgramPath(const std::string& path) {
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // strcasecmp makes "PROG.EXE" count as well; the size check keeps the pointer inside the string.
  const bool exeName = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
  return driveLetter || exeName || path.find('\\') != std::string::npos;
}

void AddSwitch(std::vector<std::string>& command, const char* name, const std::string& value) {
  // An empty value drops the switch too, so no "/user" is left without its login.
  if (value.empty()) return;
  command.push_back(name);
  command.push_back(value);
}

}  // namespace

std::string FieldPath(const std::string& text) {
  // Strips one pair only, and only when both ends are quotes: "a b" in quotes becomes a b, while a
  // lone quote character is returned as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::vector<std::string> AccessCommand(const std::string& configuredAccessPath,
                                       const CompactionConfig& config,
                                       const std::string& database) {
  const std::string accessPath = FieldPath(configuredAccessPath);
  std::vector<std::string> command;
  if (IsWindowsProgramPath(accessPath)) command.push_back("wine");
  command.push_back(accessPath);
  command.push_back(database);
  command.push_back("/compact");
  if (config.Repair) command.push_back("/repair");
  // Only the workgroup path is unquoted; the login and password go through exactly as configured.
  AddSwitch(command, "/wrkgrp", FieldPath(config.Workgroup));
  AddSwitch(command, "/user", config.Login);
  AddSwitch(command, "/pwd", config.Password);
  return command;
}
