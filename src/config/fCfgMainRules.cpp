#include "config/fCfgMainRules.h"

#include <filesystem>

std::string DialogFolder(const std::string& cfgPath) {
  return std::filesystem::path(cfgPath).parent_path().string();
}
