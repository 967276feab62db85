#pragma once
// The main window's small text rules, kept apart from the window so they read plainly.

#include <string>

// The folder the file dialogs start in: the path without its last component and without
// a trailing "/", except that the root keeps it; empty for a bare name or an empty path.
std::string DialogFolder(const std::string& cfgPath);

// The window's name for a configuration never saved.
inline constexpr const char* NewConfigName = "Config1";

// The desktop launcher's name: the description, or, when it is empty, the configuration
// file's name without extension, or NewConfigName.
std::string LauncherName(const std::string& description, const std::string& cfgPath);
