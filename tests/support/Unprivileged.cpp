/*
 * Runs test code as "nobody" when the process is effectively root and that account exists,
 * otherwise as the current effective user and group. RunUnprivileged forks, drops to that identity
 * in the child and returns the body's exit code. WriteReadOnlyFile gives that identity a 0444
 * file, and ReadOnlyFileKept later checks that the file's bytes, mode and owner survived.
 */
#include "support/Unprivileged.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/TempDir.h"

namespace {
const passwd* Nobody() { return getpwnam("nobody"); }
}  // namespace

uid_t UnprivilegedUid() {
  const passwd* nobody = Nobody();
  return geteuid() == 0 && nobody ? nobody->pw_uid : geteuid();
}

gid_t UnprivilegedGid() {
  const passwd* nobody = Nobody();
  return geteuid() == 0 && nobody ? nobody->pw_gid : getegid();
}

int RunUnprivileged(const std::function<int()>& body, unsigned timeoutSeconds) {
  const uid_t uid = UnprivilegedUid();
  const gid_t gid = UnprivilegedGid();
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    alarm(timeoutSeconds);  // a hang ends the child, and the test fails
    // The groups and the group are set before setuid, because once the process is no longer root
    // it can no longer change them.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      _exit(126);
    }
    // Still being root here means there was no "nobody" account, so the child refuses to run body
    // as root.
    if (geteuid() == 0) _exit(126);  // no unprivileged user to drop to
    _exit(body());
  }
  int status = 0;
  // Waiting again after EINTR keeps a signal to the parent from losing the child's status.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 126) return -1;
  return WEXITSTATUS(status);
}

std::string WriteReadOnlyFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.Write(name, bytes);
  if (chmod(dir.Path().c_str(), 0777) != 0 ||
      chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()) != 0 || chmod(path.c_str(), 0444) != 0) {
    throw std::runtime_error("cannot set up the read-only file " + path);
  }
  return path;
}

testing::AssertionResult ReadOnlyFileKept(const std::string& path, const std::string& bytes) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return testing::AssertionFailure() << path << " is gone";
  if (TempDir::Read(path) != bytes) return testing::AssertionFailure() << "its bytes changed";
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits of st_mode.
  if ((info.st_mode & 07777) != 0444) return testing::AssertionFailure() << "its mode changed";
  if (info.st_uid != UnprivilegedUid()) return testing::AssertionFailure() << "its owner changed";
  return testing::AssertionSuccess();
}
