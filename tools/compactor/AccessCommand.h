#pragma once
// The Access program's command line for one database of a configuration.

#include <string>
#include <vector>

#include "config/CompactionConfig.h"

// A path as a file-name field holds it: the browse button puts a path with a blank in
// double quotes (command-line form), and the configuration keeps them; this is the path
// inside them. Other texts come back unchanged.
std::string FieldPath(const std::string& text);

// FieldPath of accessPath, the database, "/compact", then "/repair" when Repair is set, "/wrkgrp <file>" (FieldPath of it),
// "/user <login>" and "/pwd <password>" for those that are given. A Windows program path
// (a drive letter, a backslash or a name ending in ".exe") runs under "wine" from PATH.
std::vector<std::string> AccessCommand(const std::string& accessPath,
                                       const CompactionConfig& config,
                                       const std::string& database);
