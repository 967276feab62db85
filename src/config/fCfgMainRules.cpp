/*
 * Works out the main window's file-dialog start folder and the desktop launcher's name from a
 * configuration path.
 */
#include "config/fCfgMainRules.h"

#include <filesystem>

#include "profile/TextFields.h"

std::string DialogFolder(const std::string& cfgPath) {
  return std::filesystem::path(cfgPath).parent_path().string();
}

std::string LauncherName(const std::string& description, const std::string& cfgPath) {
  if (!description.empty()) return description;
  const std::string fileName = FileNameWithoutExt(cfgPath);
  // When the path yields no file name, for example an empty path, the fixed name for unsaved
  // configurations is used.
  return fileName.empty() ? NewConfigName : fileName;
}
