// A program that restarts itself: it waits for its predecessor, describes what it
// inherited in one line of the file named by PROBE_OUT, and restarts until its history
// holds PROBE_RESTARTS entries (or closes with PROBE_CLOSE=1).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "crash/flow/ReportException.h"
#include "crash/restart/Restart.h"

namespace {

std::string ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "gone";
  const size_t close = line.rfind(')');
  return close + 2 < line.size() && line[close + 2] == 'Z' ? "gone" : "alive";
}

std::string OpenDescriptors() {
  std::string list;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
    list += std::string(list.empty() ? "" : ",") + entry->d_name;
  }
  closedir(dir);
  return list;
}

std::string Arguments(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) text += "[" + std::string(argv[i]) + "]";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string original = Arguments(argc, argv);
  const std::optional<Predecessor> predecessor = AwaitPredecessor();
  const std::string descriptors = OpenDescriptors();  // before Qt opens its own
  QApplication app(argc, argv);  // takes -style and its value out of argv
  const ExceptionTimes history = predecessor ? predecessor->history : ExceptionTimes{};

  int entries = 0;
  for (int64_t seconds : history) entries += seconds != 0;
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  bool maskEmpty = true;
  for (int sig = 1; sig < 32; ++sig) maskEmpty &= !sigismember(&mask, sig);

  std::ofstream(getenv("PROBE_OUT"), std::ios::app)
      << "entries=" << entries << " args=" << original << " qt=" << Arguments(argc, argv)
      << " predecessor=" << (predecessor ? ProcessState(predecessor->pid) : "none")
      << " variable=" << (getenv(kRestartVariable) ? "set" : "unset") << " fds=" << descriptors
      << " mask=" << (maskEmpty ? "empty" : "blocked") << " cwd=" << get_current_dir_name() << "\n";

  if (getenv("PROBE_CLOSE")) CloseProgram();
  if (entries < std::atoi(getenv("PROBE_RESTARTS"))) {
    ExceptionTimes next{};
    next[0] = time(nullptr);
    for (int i = 1; i < 10; ++i) next[i] = history[i - 1];
    // What a crashed program would leave for its successor not to see.
    open("/dev/null", O_RDONLY);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    RestartProgram(next);
  }
  return 0;
}
