// The replacement shared by every file the system rewrites. The profile store's
// tests cover the failure paths through it; these cover what callers of its own rely on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "base/FileBytes.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

TEST(FileBytes, NewFileGetsTheUmaskMode) {
  TempDir dir;
  mode_t old = ::umask(027);
  int result = ReplaceFileAtomically(dir.File("new.dat"), "abc");
  ::umask(old);
  ASSERT_EQ(result, 0);
  struct stat info;
  ASSERT_EQ(::stat(dir.File("new.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::string bytes;
  EXPECT_EQ(ReadFileBytes(dir.File("new.dat"), bytes), 0);
  EXPECT_EQ(bytes, "abc");
}

TEST(FileBytes, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("sub/real.dat", dir.File("link.dat").c_str()), 0);
  ASSERT_EQ(ReplaceFileAtomically(dir.File("link.dat"), "x"), 0);
  EXPECT_EQ(TempDir::Read(dir.File("sub/real.dat")), "x");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.dat")));
}

TEST(FileBytes, FailuresGiveTheirErrno) {
  TempDir dir;
  std::string bytes = "kept";
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  EXPECT_EQ(ReplaceFileAtomically(dir.File("folder"), "x"), EISDIR);
  EXPECT_EQ(ReplaceFileAtomically(dir.File("missing/x.dat"), "x"), ENOENT);
  EXPECT_EQ(ReplaceFileAtomically("", "x"), ENOENT);
  EXPECT_EQ(ReadFileBytes(dir.File("missing.dat"), bytes), ENOENT);
  EXPECT_EQ(ReadFileBytes(dir.File("folder"), bytes), EISDIR);
  EXPECT_EQ(bytes, "kept");
  ASSERT_EQ(::symlink("loop.dat", dir.File("loop.dat").c_str()), 0);
  EXPECT_EQ(ReplaceFileAtomically(dir.File("loop.dat"), "x"), ELOOP);
}

// Who may replace a file, and what the replaced file keeps, as an unprivileged writer
// meets it: each case sets up a file and its folder, replaces the file in a child process
// and checks the result, owner, group, mode and content.
struct PermissionCase {
  const char* name;
  bool ownedByWriter;  // else by the user running the tests (root: another user)
  mode_t fileMode;
  mode_t folderMode;
  const char* newContent;
  int expected;
};

class ReplacePermissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(ReplacePermissions, KeepsOwnerGroupAndModeOrLeavesTheFile) {
  const PermissionCase& c = GetParam();
  if (!c.ownedByWriter && geteuid() != 0) {
    GTEST_SKIP() << "a file of another user needs root to set up";
  }
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string folder = dir.File("data");
  const std::string file = folder + "/settings.ini";
  const std::string old = "[Defaults]\r\nKey=old value\r\n";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  dir.Write("data/settings.ini", old);
  const uid_t owner = c.ownedByWriter ? UnprivilegedUid() : geteuid();
  const gid_t group = c.ownedByWriter ? UnprivilegedGid() : getegid();
  ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

  EXPECT_EQ(RunUnprivileged([&] { return ReplaceFileAtomically(file, c.newContent); }),
            c.expected);

  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, c.fileMode);
  EXPECT_EQ(TempDir::Read(file), c.expected == 0 ? std::string(c.newContent) : old);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1) << "a temporary file was left behind";
  ::chmod(folder.c_str(), 0755);
}

const PermissionCase kPermissionCases[] = {
    {"ReadOnlyFileOfTheWriter", true, 0444, 0777, "new", EACCES},
    {"OtherUsersFileWithoutWriteRight", false, 0644, 0777, "new", EACCES},
    {"OtherUsersFileTheWriterMayWrite", false, 0666, 0777, "[Defaults]\r\nKey=a longer value\r\n", 0},
    {"OwnFileInFolderWithoutWriteRight", true, 0640, 0555, "[Defaults]\r\n", 0},
    {"OwnFileInFolderWithoutWriteRightGrows", true, 0600, 0555,
     "[Defaults]\r\nKey=a value longer than the old one\r\n", 0},
    {"OwnPrivateFileInWritableFolder", true, 0600, 0777, "new", 0},
};

// A file without any write bit is read-only as a read-only attribute is: for every user,
// the superuser included, who could otherwise write anything.
TEST(FileBytes, ReadOnlyFileIsRefusedToEveryUser) {
  TempDir dir;
  const std::string file = dir.Write("settings.ini", "old");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(ReplaceFileAtomically(file, "new"), EACCES);
  EXPECT_EQ(TempDir::Read(file), "old");
}

// In place, a content that does not fit (a file-size limit stands in for a full disk) is
// refused before any byte of the old one changes.
TEST(FileBytes, InPlaceWriteThatDoesNotFitLeavesTheFile) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const std::string folder = dir.File("data");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string old = "[Defaults]\r\nKey=old\r\n";
  const std::string file = dir.Write("data/settings.ini", old);
  ASSERT_EQ(::chown(file.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const int result = RunUnprivileged([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return ReplaceFileAtomically(file, std::string(500, 'x'));
  });
  EXPECT_EQ(result, EFBIG);
  EXPECT_EQ(TempDir::Read(file), old);
  ::chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacePermissions, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
