#pragma once
// Stand-ins for the desktop's mail programs on a PATH and data folders of the test's own:
// each fake records its arguments (NUL-separated) to <name>.args, prints a given answer
// and exits with a given status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LoopbackServers.h"

using Args = std::vector<std::string>;

// Arguments a fake program recorded, separated by NUL bytes.
inline Args Recorded(const std::string& path) {
  Args args;
  std::string text = TempDir::Read(path);
  size_t at = 0;
  for (size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
    args.push_back(text.substr(at, end - at));
  }
  return args;
}

class FakePrograms : public testing::Test {
protected:
  FakePrograms() {
    std::filesystem::create_directories(dir_.Path() + "bin");
    std::filesystem::create_directories(dir_.Path() + "share/applications");
  }
  // An executable script at bin/name recording its arguments to name.args and printing out.
  std::string Fake(const std::string& name, int exitCode, const std::string& out = "") {
    std::string path = dir_.Write("bin/" + name,
                                  "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + dir_.File(name + ".args") +
                                      ".tmp'\nmv '" + dir_.File(name + ".args.tmp") + "' '" +
                                      dir_.File(name + ".args") + "'\nprintf '" + out + "'\nexit " +
                                      std::to_string(exitCode) + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  Args ArgsOf(const std::string& name) { return Recorded(dir_.File(name + ".args")); }
  bool Ran(const std::string& name) { return access(dir_.File(name + ".args").c_str(), F_OK) == 0; }
  bool AwaitRun(const std::string& name) {
    for (int i = 0; i < 200 && !Ran(name); ++i) usleep(25000);
    return Ran(name);
  }

  TempDir dir_;
  ScopedEnv path_{"PATH", dir_.Path() + "bin:/usr/bin:/bin"};
  ScopedEnv dataHome_{"XDG_DATA_HOME", dir_.Path() + "share"};
  ScopedEnv dataDirs_{"XDG_DATA_DIRS", dir_.Path() + "none"};
};

