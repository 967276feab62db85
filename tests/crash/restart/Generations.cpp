/*
 * Forks a runner that leads its own process group and is a subreaper, then forks and execs the
 * first generation with its standard output appended to output.txt. The runner reaps every
 * descendant and writes an exit code to codes.txt only for those whose kernel name matches the
 * program. The parent polls the runner every 20 ms for up to 30 s. When time runs out it kills the
 * whole group and fails the test. Once the runner is gone, the parent reads the probe lines, the
 * output and the codes, in the order they were written.
 */
#include "restart/Generations.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

Generations RunGenerations(const char* program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const TempDir& dir) {
  const std::string out = dir.File("probe.txt"), codes = dir.File("codes.txt"),
                    output = dir.File("output.txt");
  const pid_t runner = fork();
  if (runner == 0) {
    // A new group led by the runner lets kill(-runner) below reach every generation, since each
    // one inherits the group.
    setpgid(0, 0);
    // As subreaper, the runner adopts generations orphaned when their predecessor exits, so waitid
    // below sees all of them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t first = fork();
    if (first == 0) {
      std::vector<char*> argv{const_cast<char*>(program)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      setenv("PROBE_OUT", out.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      // Setup failures end with 126 and a failed exec with 127, as a shell reports them.
      if (chdir(dir.Path().c_str()) != 0) _exit(126);
      const int outputFile = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (outputFile < 0 || dup2(outputFile, STDOUT_FILENO) < 0) _exit(126);
      closefrom(3);  // the first generation starts as clean as its successors must
      execv(program, argv.data());
      _exit(127);
    }
    // Only the program's own generations count; other descendants (its dialog helper)
    // are reaped too, told apart by the name the kernel keeps until they are reaped.
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1, 15);
    std::ofstream file(codes);
    siginfo_t ended{};
    // WNOWAIT leaves the ended child a zombie, so its /proc comm can still be read before waitpid
    // reaps it. The loop ends once waitid fails because no children are left.
    while (waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) == 0) {
      std::string comm;
      std::getline(std::ifstream("/proc/" + std::to_string(ended.si_pid) + "/comm"), comm);
      int status = 0;
      waitpid(ended.si_pid, &status, 0);
      // The kernel keeps at most 15 characters of comm, which is why the name above is cut to 15.
      // A generation ended by a signal is recorded as 128 plus the signal, so SIGKILL (9) gives
      // 137.
      if (comm == name)
        file << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) << "\n";
    }
    file.close();
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  // WNOHANG keeps the wait from blocking, so the deadline can be checked between 20 ms sleeps.
  while (waitpid(runner, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // A negative pid signals the whole process group: the runner and every generation still
      // alive.
      kill(-runner, SIGKILL);
      waitpid(runner, &status, 0);
      ADD_FAILURE() << program << " did not finish within 30 s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Generations run;
  run.output = TempDir::Read(output);
  std::istringstream lines(TempDir::Read(out));
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  std::istringstream numbers(TempDir::Read(codes));
  // Codes are whitespace-separated integers, one per ended generation, in reaping order.
  for (int code; numbers >> code;) run.exitCodes.push_back(code);
  return run;
}
