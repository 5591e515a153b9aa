// Files given their name only when complete: the temporary beside the target, links, devices
// and FIFOs written directly, and what a discard leaves.
#include "outfile/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/write_all.h"
#include "tests/support/harness.h"

namespace hj {
namespace {

using test::ReadFile;
using test::TempDir;

// Dot files are listed too, so a temporary shows up here. The set is sorted and '.' comes before
// the letters, which puts a temporary of run.csv ahead of run.csv itself. A folder that cannot be
// opened gives an empty set.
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

// The whole of `text` written to `fd` by the program's own writer.
bool WriteText(int fd, const std::string& text) {
  return console::WriteAll(fd, text.data(), text.size()) == 0;
}

// The two ways a file is made: unnamed (where the file system can), or under its temporary name.
class BothWays : public testing::TestWithParam<bool> {
 protected:
  // The switch is static and so outlives the test; TearDown puts it back to false, or the plain
  // TESTs that run later would inherit the named way.
  void SetUp() override { OutputFile::MakeNamedFilesOnly(GetParam()); }
  void TearDown() override { OutputFile::MakeNamedFilesOnly(false); }
  bool named() const { return GetParam(); }
};

// Bool() yields false and true, so each TEST_P of BothWays runs once per way.
INSTANTIATE_TEST_SUITE_P(Ways, BothWays, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Named" : "Unnamed";
                         });

bool IsTemporaryOf(const std::string& name, const std::string& target) {
  // The 17 characters are the leading dot, the 10 of ".hjsearch-" and 6 that vary: for run.csv, 7
  // + 17 = 24, as in ".run.csv.hjsearch-Ab12Cd". rfind from position 0 tests only for the prefix.
  return name.size() == target.size() + 17 && name.rfind("." + target + ".hjsearch-", 0) == 0;
}

TEST_P(BothWays, NoNameButTheTargetsUntilCommitted) {
  TempDir folder;
  // The unnamed stream closes at the end of the statement, so "old" is in the file before Check
  // looks at it.
  std::ofstream(folder.File("run.csv")) << "old";
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(folder.File("run.csv"), error)) << error;
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});  // the check leaves nothing
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteText(file.Fd(), "new"));
  // Listed between the write and the commit, the only time at which the two ways differ in what
  // the folder shows.
  const std::set<std::string> writing = Names(folder.path());
  if (named()) {
    ASSERT_EQ(writing.size(), 2u);
    EXPECT_TRUE(IsTemporaryOf(*writing.begin(), "run.csv")) << *writing.begin();
  } else {
    EXPECT_EQ(writing, std::set<std::string>{"run.csv"});
  }
  EXPECT_EQ(ReadFile(folder.File("run.csv")), "old");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});
  EXPECT_EQ(ReadFile(folder.File("run.csv")), "new");
}

TEST_P(BothWays, DiscardAndCommitFromASignal) {
  TempDir folder;
  std::ofstream(folder.File("run.csv")) << "old";
  // The discard goes first: it expects the "old" written above, which the commit of the second
  // round replaces with "rows\n".
  for (const bool commit : {false, true}) {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Check(folder.File("run.csv"), error));
    ASSERT_TRUE(file.Open(error));
    ASSERT_TRUE(WriteText(file.Fd(), "rows\n"));
    if (commit) {
      file.CommitFromSignal();
    } else {
      file.DiscardFromSignal();
    }
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"run.csv"});
    EXPECT_EQ(ReadFile(folder.File("run.csv")), commit ? "rows\n" : "old");
  }
}

TEST_P(BothWays, ReplacedFileIsANewFileWithTheOldOwnerAndMode) {
  TempDir folder;
  const std::string target = folder.File("run.csv");
  std::ofstream(target) << "old";
  // An uncommon mode: a file created under the usual umask would get 0644, so finding 0604
  // afterwards means it was carried over.
  ASSERT_EQ(chmod(target.c_str(), 0604), 0);
  const bool root = geteuid() == 0;
  // As root the file is given to another user first; another user keeps its own.
  if (root) {
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  }
  // The second name keeps the old inode alive after the target is replaced. Had the target been
  // rewritten in place, this name would show "new" as well.
  ASSERT_EQ(link(target.c_str(), folder.File("hard").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(target, error)) << error;
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteText(file.Fd(), "new"));
  ASSERT_TRUE(file.Commit(error)) << error;
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {
    EXPECT_EQ(after.st_uid, 65534u);
  }
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(folder.File("hard")), "old");  // a hard link keeps the old contents
}

// A child that makes a file for the target and writes to it, then waits to be killed.
pid_t WritingChild(const std::string& target) {
  // The pipe tells the parent when the child's file is open and written, so that a kill lands on a
  // half-finished run and not before it. The caller must kill and reap the child whose pid it
  // gets.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    OutputFile file;
    std::string error;
    if (file.Check(target, error) && file.Open(error) && WriteText(file.Fd(), "half")) {
      [[maybe_unused]] const ssize_t ignored = write(ready[1], "r", 1);
    }
    // Never leaving this block keeps `file` open with its destructor unrun, and keeps the child
    // from going on into the rest of the test.
    for (;;) pause();
  }
  // With the parent's own copy of the write end closed, a child that dies before sending its byte
  // ends the read with 0 instead of blocking it.
  close(ready[1]);
  char byte = 0;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!started) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST_P(BothWays, ALaterRunRemovesTheTemporariesNoLiveRunHolds) {
  TempDir folder;
  const std::string target = folder.File("run.csv");
  std::ofstream(folder.File(".run.csv.notour")) << "a file of the user's, not a temporary";
  std::ofstream(folder.File(".run.csv.Ab12Cd")) << "as the temporaries were once named";
  std::ofstream(folder.File(".other.csv.hjsearch-Ab12Cd")) << "another target's";
  // Three names close to a temporary's, none with both this target's name and the ".hjsearch-"
  // mark; they must survive every Check below.
  const std::set<std::string> theUsers = Names(folder.path());
  const pid_t killed = WritingChild(target);
  ASSERT_GT(killed, 0);
  // SIGKILL cannot be caught, so the child gets no chance to clean up. After waitpid it is gone
  // and its descriptors are closed.
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  // Unnamed, the killed run left nothing; named, its temporary.
  const size_t temporaries = named() ? 1 : 0;
  EXPECT_EQ(Names(folder.path()).size(), theUsers.size() + temporaries);
  // The next run removes it, and holds its own.
  const pid_t living = WritingChild(target);
  ASSERT_GT(living, 0);
  // In the named way the count stays at 3 + 1 = 4: the killed run's temporary went and the living
  // run's came.
  EXPECT_EQ(Names(folder.path()).size(), theUsers.size() + temporaries);
  OutputFile later;
  std::string error;
  // Check alone does the clearing, with no Open needed, and here it must spare the temporary of a
  // run still alive.
  ASSERT_TRUE(later.Check(target, error)) << error;
  std::set<std::string> left = Names(folder.path());
  // erase returns 1 only for a name that was present, so this checks the user's files and leaves
  // just the temporaries in `left`.
  for (const std::string& name : theUsers) EXPECT_EQ(left.erase(name), 1u) << name;
  EXPECT_EQ(left.size(), temporaries);  // the living run's
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  OutputFile last;
  ASSERT_TRUE(last.Check(target, error)) << error;
  // With its holder dead, the last temporary goes as well.
  EXPECT_EQ(Names(folder.path()), theUsers);
}

// Every name near the limit ("aaa...a.csv", and one of the limit's length without a suffix):
// those that leave room for the temporary's dot and suffix keep the name in it, the longer ones
// take a short one, and either way the file comes.
TEST_P(BothWays, NamesUpToTheLimitGetATemporary) {
  std::vector<std::string> names = {std::string(NAME_MAX, 'n')};
  for (size_t length = NAME_MAX - 40; length <= NAME_MAX; ++length) {
    names.push_back(std::string(length - 4, 'a') + ".csv");
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    TempDir folder;
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Check(folder.File(name), error)) << error;
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(WriteText(file.Fd(), "row\n"));
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadFile(folder.File(name)), "row\n");
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{name});
  }
}

TEST(OutputFile, FifoIsWrittenDirectly) {
  TempDir folder;
  const std::string fifo = folder.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens first and without blocking: it returns at once though there is no writer yet,
  // and it lets the later open for writing find a reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Check(fifo, error)) << error;
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(WriteText(file.Fd(), "through"));
  ASSERT_TRUE(file.Commit(error)) << error;
  char buffer[16] = {};
  // "through" is 7 bytes, held in the pipe while the reader is open. The zeroed buffer ends the
  // string for the next comparison.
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
  // One path is an existing folder, the other lies in a folder that does not exist. Both must fail
  // at Check, before Open is tried, with the path in the message.
  for (const std::string& path : {folder.path(), folder.File("no/such.csv")}) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Check(path, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace hj
