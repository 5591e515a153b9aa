// Files given their name only when complete: the temporary beside the target, links, devices
// and FIFOs written directly, and what a discard leaves.
#include "outfile/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "tests/support/harness.h"

namespace hj {
namespace {

using test::ReadFile;
using test::TempDir;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  if (dir != nullptr) closedir(dir);
  return names;
}

bool WriteAll(int fd, const std::string& text) {
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(OutputFile, TemporaryBesideTheTargetUntilCommitted) {
  TempDir folder;
  std::ofstream(folder.File("run.csv")) << "old";
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(folder.File("run.csv"), error)) << error;
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});  // the check leaves nothing
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteAll(file.Fd(), "new"));
  EXPECT_EQ(Names(folder.path()).size(), 2u);
  EXPECT_EQ(ReadFile(folder.File("run.csv")), "old");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});
  EXPECT_EQ(ReadFile(folder.File("run.csv")), "new");
}

TEST(OutputFile, DiscardLeavesTheTargetAsItWas) {
  TempDir folder;
  std::ofstream(folder.File("run.csv")) << "old";
  for (const bool fromSignal : {false, true}) {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Check(folder.File("run.csv"), error));
    ASSERT_TRUE(file.Open(error));
    ASSERT_TRUE(WriteAll(file.Fd(), "half"));
    if (fromSignal) {
      file.DiscardFromSignal();
    } else {
      file.Discard();
    }
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});
    EXPECT_EQ(ReadFile(folder.File("run.csv")), "old");
  }
}

TEST(OutputFile, CommitFromASignalGivesTheName) {
  TempDir folder;
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(folder.File("t.csv"), error));
  ASSERT_TRUE(file.Open(error));
  ASSERT_TRUE(WriteAll(file.Fd(), "rows\n"));
  file.CommitFromSignal();
  EXPECT_EQ(ReadFile(folder.File("t.csv")), "rows\n");
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"t.csv"});
}

TEST(OutputFile, NameAtTheLimitStillGetsATemporary) {
  TempDir folder;
  const std::string name(255, 'n');
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(folder.File(name), error)) << error;
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteAll(file.Fd(), "x"));
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(ReadFile(folder.File(name)), "x");
}

TEST(OutputFile, FifoIsWrittenDirectly) {
  TempDir folder;
  const std::string fifo = folder.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(fifo, error)) << error;
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteAll(file.Fd(), "through"));
  ASSERT_TRUE(file.Commit(error)) << error;
  char buffer[16] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "through");
  close(reader);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // not replaced by a regular file
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"pipe"});
}

TEST(OutputFile, FolderOrMissingFolderIsRefusedWithTheName) {
  TempDir folder;
  for (const std::string& path : {folder.path(), folder.File("no/such.csv")}) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Check(path, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace hj
