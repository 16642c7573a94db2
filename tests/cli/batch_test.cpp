// tinct-cli's batch forms over many files at once: the same bytes and lines whatever the number
// of jobs, folder trees, outputs that would clash, a stop signal mid-batch, the progress line.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/progress_line.h"
#include "png/image_file.h"
#include "tests/recolour/fixtures.h"
#include "tests/support/cli_fixture.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::Slurp;

const fs::path kExamples = fs::path(TINCT_SOURCE_DIR) / "examples";

// Every file below `root`, hidden ones too, by its path inside `root`, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_symlink() && entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = Slurp(entry.path());
  return files;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class BatchCli : public test::CliFixture {
 protected:
  // A tree of the kinds a sprite folder holds: PNG and BMP files under names of every case and
  // none, a file that is no image at all, a hidden one, a damaged PNG, a PNG that ends before
  // its image data, subfolders, and a link to a folder that is not to be followed.
  void MakeMixedTree() {
    const std::string slime = Slurp(kExamples / "slime.png");
    const std::string sheet = Slurp(kExamples / "hero-sheet.png");
    Write(in_ / "a.png", slime);
    Write(in_ / "B.PNG", Slurp(kExamples / "slime-sky-blue.png"));
    Write(in_ / "sheet", sheet);  // a PNG without an extension
    Write(in_ / "hero.bmp", Slurp(kExamples / "hero.bmp"));
    Write(in_ / "bad.png", slime.substr(0, 16) + std::string(40, '\x7f'));  // a broken header
    Write(in_ / "nodata.png", slime.substr(0, 33));                         // header, then nothing
    Write(in_ / "notes.txt", "not an image");
    Write(in_ / ".hidden.png", slime);
    Write(in_ / "sub" / "gem.bmp", Slurp(kExamples / "gem.bmp"));
    Write(in_ / "sub" / "deeper" / "slime.png", slime);
    // Enough files for four jobs to overtake one another.
    for (int i = 0; i < 16; ++i)
      Write(in_ / "many" / ("s" + std::to_string(100 + i) + ".png"), i % 3 ? slime : sheet);
    fs::create_directory_symlink(in_ / "sub", in_ / "link-to-sub");
    Write(dir_ / "extra" / "gem.bmp", Slurp(kExamples / "gem.bmp"));
  }

  void SetUp() override {
    CliFixture::SetUp();
    in_ = dir_ / "in";
  }

  fs::path in_;
};

TEST(ProgressText, DoneOfTotalRateAndTimeLeft) {
  struct Case {
    size_t done, total;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 1000, 0.0, "0/1000 files"},
      {3, 1000, 0.1, "3/1000 files"},  // too early for a rate
      {400, 1000, 2.0, "400/1000 files, 200 files/s, 3 s left"},
      {10, 10000, 1.0, "10/10000 files, 10 files/s, 16:39 left"},
      {1, 100000, 1.0, "1/100000 files, 1 files/s, 27:46:39 left"},
      {1000, 1000, 4.0, "1000/1000 files, 250 files/s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressText(c.done, c.total, c.seconds), c.text) << c.done << "/" << c.total;
}

TEST(ClosingLine, CountsWarningsAndWhatAStopLeftUndone) {
  EXPECT_EQ(ClosingLine(998, 2, 0, 0, false), "998 written, 2 failed");
  EXPECT_EQ(ClosingLine(5, 0, 1, 0, false), "5 written, 0 failed, 1 warning");
  EXPECT_EQ(ClosingLine(5, 1, 3, 0, false), "5 written, 1 failed, 3 warnings");
  EXPECT_EQ(ClosingLine(412, 0, 0, 588, true), "stopped: 412 written, 0 failed, 588 not started");
}

// Each batch form gives the same files, bytes and lines with one job as with four: the lines in
// the inputs' order, one failure sparing the rest.
TEST_F(BatchCli, OneJobAndFourWriteTheSameBytesAndLines) {
  MakeMixedTree();
  const std::string in = in_.string(), extra = Path("extra/gem.bmp");
  struct Case {
    std::string args;
    std::vector<std::string> written;  // some of the files the batch must write
    size_t failed;
  };
  const Case cases[] = {
      {"recolour --swap red:sky-blue -r " + in + " " + extra,
       {"a.png", "B.PNG", "sheet", "hero.bmp", "sub/gem.bmp", "sub/deeper/slime.png", "gem.bmp",
        "many/s115.png"},
       2},
      {"recolour --swap green:red " + in,  // the folder's own files only
       {"a.png", "sheet", "hero.bmp"},
       2},
      {"convert --format bmp -r " + in, {"a.bmp", "B.bmp", "sheet.bmp", "sub/deeper/slime.bmp"}, 2},
      {"variants --from green -r " + in, {"a-red.png", "sheet-blue", "sub/gem-grey.bmp"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::map<std::string, std::string> trees[2];
    CliResult results[2];
    for (int j = 0; j < 2; ++j) {
      fs::remove_all(dir_ / "res");
      results[j] = Run(c.args + " -d " + Path("res") + (j ? " -j 4" : " -j 1"));
      trees[j] = Tree(dir_ / "res");
    }
    EXPECT_EQ(results[0].status, 1);
    EXPECT_EQ(results[1].status, results[0].status);
    EXPECT_EQ(results[1].err, results[0].err);
    EXPECT_EQ(trees[1], trees[0]);
    // Again over its own outputs: each replaced whole, no temporary left beside it.
    EXPECT_EQ(Run(c.args + " -d " + Path("res") + " -j 4").err, results[0].err);
    EXPECT_EQ(Tree(dir_ / "res"), trees[0]);
    for (const std::string& name : c.written) EXPECT_TRUE(trees[0].count(name)) << name;
    for (const auto& [name, bytes] : trees[0]) {
      EXPECT_EQ(name.find("link-to-sub"), std::string::npos);
      EXPECT_EQ(name.find("notes"), std::string::npos);
      EXPECT_NE(name.front(), '.') << name;  // neither the hidden input nor a temporary
    }
    // The damaged file, then the one without image data, each named, then the count.
    const std::string& err = results[0].err;
    const size_t bad = err.find(in + "/bad.png: ");
    const size_t nodata = err.find(in + "/nodata.png: the file holds no image data\n");
    EXPECT_NE(bad, std::string::npos) << err;
    EXPECT_LT(bad, nodata) << err;
    // Inputs that do not show the swap's source ramp add warnings after the count.
    EXPECT_NE(err.find(" written, " + std::to_string(c.failed) + " failed"), std::string::npos)
        << err;
  }
}

// A 24-bit BMP of noise, `width` x `height`, bottom row first.
std::string NoisyBmp(int width, int height) {
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u, size = stride * uint32_t(height);
  std::string bmp(54 + size, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + size_t(i)] = char(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, uint32_t(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(width), 4);
  put(22, uint32_t(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, size, 4);
  uint32_t state = 1;
  for (size_t i = 54; i < bmp.size(); ++i)
    bmp[i] = char((state = state * 1103515245 + 12345) >> 16);
  return bmp;
}

// With one output, -j gives its threads to deflating a large PNG: the file is the same for any
// number of them (and, in the ThreadSanitizer build, no race).
TEST_F(BatchCli, OneLargeOutputIsTheSameFileOnAnyNumberOfThreads) {
  Write(Path("big.bmp"), NoisyBmp(400, 300));  // 360,300 bytes of PNG rows: two pieces
  // Noise has far too many colours for ramps to be found in it: a layout and palette name them.
  Write(Path("ramps.hex"), "102030\n405060\n");
  Write(Path("ramps.txt"), "red 0\nblue 1\n");
  for (const std::string& command :
       {"convert " + Path("big.bmp"), "recolour --palette " + Path("ramps.hex") + " --ramps " +
                                          Path("ramps.txt") + " --swap red:blue " +
                                          Path("big.bmp") + " -o"}) {
    SCOPED_TRACE(command);
    std::string files[3];
    for (int j = 1; j <= 3; ++j) {
      const std::string out = Path("out" + std::to_string(j) + ".png");
      ASSERT_EQ(Run(command + " " + out + " -j " + std::to_string(j)).status, 0);
      files[j - 1] = Slurp(out);
    }
    EXPECT_GT(files[0].size(), 300000u);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
  }
}

// The tasks (processes and threads) of user `uid`, which a limit on processes counts.
int TasksOf(uid_t uid) {
  int tasks = 0;
  std::error_code ec;
  for (const auto& process : fs::directory_iterator("/proc", ec)) {
    for (const auto& task : fs::directory_iterator(process.path() / "task", ec)) {
      std::ifstream status(task.path() / "status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0) tasks += std::stoul(line.substr(4)) == uid;
    }
  }
  return tasks;
}

// Runs the tinct-cli `cli` with `args` as a process that may start `threads` threads, by a
// limit on the processes of its user. Root is not held to that limit, so root runs it as
// nobody, who must be able to reach `cli`. Returns the wait status (exit 125: the user could not
// be changed, or cannot reach `cli`); stderr goes to `err`.
int RunWithThreadLimit(const std::string& cli, const std::vector<std::string>& args, int threads,
                       const std::string& err) {
#if defined(__SANITIZE_THREAD__)
  threads += 1;  // the ThreadSanitizer runtime's own thread
#endif
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                             ::setuid(65534) != 0 || ::access(cli.c_str(), X_OK) != 0))
      ::_exit(125);
    const rlim_t limit = rlim_t(TasksOf(::getuid()) + threads);
    const rlimit processes{limit, limit};
    ::setrlimit(RLIMIT_NPROC, &processes);
    // The leak check at exit needs a thread of its own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(cli.c_str(), argv.data());
    ::_exit(127);
  }
  int status = -1;
  ::waitpid(pid, &status, 0);
  return status;
}

// A limit on processes that refuses some or all of the threads asked for: the batch, the
// telling of a folder's files and the deflating of a large output go on with the threads that
// started, or in the calling thread, and write what one job writes.
TEST_F(BatchCli, ThreadsThatCannotBeStartedLeaveTheWorkToTheOthers) {
  const std::string slime = Slurp(kExamples / "slime.png");
  for (int i = 0; i < 300; ++i) Write(in_ / ("s" + std::to_string(100 + i) + ".png"), slime);
  Write(Path("big.bmp"), NoisyBmp(400, 300));
  // The outputs' folder, empty and open to the other user.
  const auto freshOutputs = [&] {
    fs::remove_all(dir_ / "res");
    fs::create_directories(dir_ / "res");
    fs::permissions(dir_ / "res", fs::perms::all);
  };
  // A copy beside the inputs: the build tree may be closed to other users.
  fs::copy_file(TINCT_CLI, dir_ / "tinct-cli");
  const std::string cli = Path("tinct-cli"), res = Path("res"), big = Path("res/big.png");
  const std::vector<std::string> batch{"recolour", "--swap", "red:blue", in_.string(), "-d", res};
  const std::vector<std::string> one{"convert", Path("big.bmp"), big};
  ASSERT_EQ(Run("convert " + Path("big.bmp") + " " + Path("big.png") + " -j 1").status, 0);
  ASSERT_EQ(Run("recolour --swap red:blue -j 1 " + in_.string() + " -d " + Path("one")).status, 0);
  const std::string bigAlone = Slurp(Path("big.png")), batchLines = Slurp(Path("err"));
  const auto batchAlone = Tree(dir_ / "one");
  for (const int threads : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads may start");
    freshOutputs();
    auto args = batch;
    args.insert(args.end(), {"-j", "4"});
    int status = RunWithThreadLimit(cli, args, threads, Path("limited-err"));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
      GTEST_SKIP() << "no other user here can run the copy of tinct-cli";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << Slurp(Path("limited-err"));
    EXPECT_EQ(Slurp(Path("limited-err")), batchLines);
    EXPECT_EQ(Tree(dir_ / "res"), batchAlone);

    freshOutputs();
    args = one;
    args.insert(args.end(), {"-j", "3"});
    status = RunWithThreadLimit(cli, args, threads, Path("limited-err"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << Slurp(Path("limited-err"));
    EXPECT_TRUE(Slurp(big) == bigAlone);
  }
}

// A folder's file is what recolour -o writes of it, read by its bytes whatever its name says,
// and written in its own format.
TEST_F(BatchCli, AFoldersFileIsWhatRecolourWritesOfIt) {
  MakeMixedTree();
  ASSERT_EQ(Run("recolour --swap red:blue -r " + in_.string() + " -d " + Path("res")).status, 1);
  fs::copy_file(in_ / "sheet", Path("sheet.png"));
  const std::pair<std::string, std::string> cases[] = {
      {Path("sheet.png"), "sheet"},
      {(in_ / "B.PNG").string(), "B.PNG"},
      {(in_ / "sub/gem.bmp").string(), "sub/gem.bmp"},
  };
  for (const auto& [input, output] : cases) {
    const std::string single = Path("single") + fs::path(input).extension().string();
    ASSERT_EQ(Run("recolour --swap red:blue " + input + " -o " + single).status, 0);
    EXPECT_EQ(Slurp(dir_ / "res" / output), Slurp(single)) << output;
  }
}

// Clashing outputs are found before anything is written, whatever the inputs' order; the
// inputs before a clash keep their outputs.
TEST_F(BatchCli, OutputsThatWouldReplaceAnInputOrAnotherOutputAreRefused) {
  const std::string slime = Slurp(kExamples / "slime.png");
  Write(dir_ / "one/a.png", slime);
  Write(dir_ / "two/a.png", Slurp(kExamples / "slime-sky-blue.png"));
  Write(dir_ / "pair/x.bmp", Slurp(kExamples / "gem.bmp"));
  Write(dir_ / "pair/x.png", slime);
  Write(dir_ / "res/a.png", "an earlier file, given as an input");
  const std::string swap = "recolour --swap green:blue ";

  CliResult r = Run(swap + Path("one/a.png") + " " + Path("two/a.png") + " -d " + Path("o2"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Path("two/a.png") + ": not written: " + Path("o2/a.png") +
                       " is the output of an earlier input\n1 written, 1 failed\n");
  EXPECT_EQ(Tree(dir_ / "o2").size(), 1u);

  // --format png makes x.bmp and x.png one name; the first in name order keeps it.
  r = Run("convert --format png " + Path("pair") + " -d " + Path("o3"));
  EXPECT_NE(r.err.find(Path("pair/x.png") + ": not written: "), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(Path("o3/x.png")).substr(0, 4), "\x89PNG");

  // The output of the first input is the second input: neither is written over.
  r = Run(swap + Path("one/a.png") + " " + Path("res/a.png") + " -d " + Path("res"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(Path("one/a.png") + ": not written: " + Path("res/a.png") + " is an input"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Slurp(Path("res/a.png")), "an earlier file, given as an input");

  // A folder written into itself.
  const auto before = Tree(dir_ / "one");
  EXPECT_EQ(Run(swap + Path("one") + " -d " + Path("one")).status, 1);
  EXPECT_EQ(Tree(dir_ / "one"), before);
}

// In a batch of many files, an output that is a link to an input is refused, whether it comes
// before or after the output folder is listed once instead of asked about name by name.
TEST_F(BatchCli, AnOutputThatLinksToAnInputIsRefusedInALargeBatch) {
  const std::string slime = Slurp(kExamples / "slime.png");
  for (int i = 0; i < 40; ++i) Write(in_ / ("s" + std::to_string(100 + i) + ".png"), slime);
  for (const int linked : {101, 139}) {
    SCOPED_TRACE(linked);
    fs::remove_all(dir_ / "res");
    fs::create_directories(dir_ / "res");
    const std::string link = Path("res/s" + std::to_string(linked) + ".png");
    fs::create_symlink(in_ / "s100.png", link);
    const CliResult r = Run("recolour --swap green:blue " + in_.string() + " -d " + Path("res"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(Path("in/s" + std::to_string(linked) + ".png") + ": not written: " + link +
                         " is an input"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("39 written, 1 failed"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(in_ / "s100.png"), slime);
  }
}

// Many names given in one folder are told files or folders by one listing of it: a folder among
// them is walked, a link to a file is a file, a name that is not there fails alone.
TEST_F(BatchCli, ManyNamesInOneFolderAreToldFilesAndFoldersAlike) {
  const std::string slime = Slurp(kExamples / "slime.png");
  std::string names;
  for (int i = 0; i < 36; ++i) {
    const std::string name = "s" + std::to_string(100 + i) + ".png";
    Write(in_ / name, slime);
    names += " " + (in_ / name).string();
  }
  Write(in_ / "sub" / "deep.png", slime);
  fs::create_symlink(in_ / "s100.png", in_ / "alias.png");
  for (const char* name : {"sub", "alias.png", "missing.png"}) names += " " + (in_ / name).string();
  const CliResult r = Run("recolour --swap red:blue -d " + Path("res") + names);
  EXPECT_EQ(r.status, 1);
  const auto written = Tree(dir_ / "res");
  EXPECT_EQ(written.size(), 38u);
  EXPECT_TRUE(written.count("deep.png"));
  EXPECT_TRUE(written.count("alias.png"));
  EXPECT_NE(r.err.find("missing.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("38 written, 1 failed"), std::string::npos) << r.err;
}

// An output folder inside the input folder is not read back as input on the next run.
TEST_F(BatchCli, TheOutputFolderInsideAnInputFolderIsNotTakenAsInput) {
  Write(in_ / "a.png", Slurp(kExamples / "slime.png"));
  Write(in_ / "sub/b.bmp", Slurp(kExamples / "gem.bmp"));
  const std::string args = "recolour --swap green:red -r " + in_.string() + " -d " + Path("in/out");
  for (int run = 0; run < 2; ++run) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // gem.bmp shows no green: its line is a warning, counted after the failures.
    EXPECT_EQ(r.err, Path("in/sub/b.bmp") +
                         ": no pixel shows the green ramp; written unchanged\n"
                         "2 written, 0 failed, 1 warning\n");
  }
  EXPECT_FALSE(fs::exists(in_ / "out/out"));
}

// Makes below `parent` a chain of folders whose full name grows past what the system takes, so
// that the deepest cannot be opened, even by root. std::filesystem works on full names and
// cannot remove it: RemoveDeepTree does.
void MakeTooDeepFolder(const fs::path& parent, const std::string& first) {
  fs::create_directories(parent / first);
  int fd = ::open((parent / first).c_str(), O_RDONLY | O_DIRECTORY);
  const std::string part(250, 'd');
  for (int depth = 0; depth < 18 && fd >= 0; ++depth) {
    ::mkdirat(fd, part.c_str(), 0755);
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  if (fd >= 0) ::close(fd);
}

void RemoveDeepTree(const fs::path& root) {
  EXPECT_EQ(std::system(("rm -rf '" + root.string() + "'").c_str()), 0);
}

// A folder of hundreds of files is told by the files' bytes on several threads when there are
// several jobs: the same inputs in the same order as with one, and a folder that cannot be read
// keeps its place among them after the files that are no images are passed over.
TEST_F(BatchCli, AFolderOfManyFilesIsTakenAlikeByOneJobAndByFour) {
  const std::string slime = Slurp(kExamples / "slime.png");
  Write(in_ / "a-bad.png", "no image, but named as one");
  for (int i = 0; i < 300; ++i) {
    const std::string stem = "f" + std::to_string(100 + i);
    if (i % 5 == 0)
      Write(in_ / (stem + ".txt"), "no image");
    else if (i % 5 == 1)
      Write(in_ / stem, slime);  // told a PNG by its bytes
    else
      Write(in_ / (stem + ".png"), slime);
  }
  MakeTooDeepFolder(in_, "m-deep");
  Write(in_ / "z-bad.png", "no image either");
  CliResult results[2];
  std::map<std::string, std::string> trees[2];
  for (int j = 0; j < 2; ++j) {
    fs::remove_all(dir_ / "res");
    results[j] = Run("convert -r -d " + Path("res") + (j ? " -j 4 " : " -j 1 ") + in_.string());
    trees[j] = Tree(dir_ / "res");
  }
  RemoveDeepTree(in_);
  EXPECT_EQ(results[0].status, 1);
  EXPECT_EQ(results[1].err, results[0].err);
  EXPECT_EQ(trees[1], trees[0]);
  EXPECT_EQ(trees[0].size(), 240u);
  EXPECT_TRUE(trees[0].count("f101") && trees[0].count("f102.png") && !trees[0].count("f100.txt"));
  const std::string& err = results[0].err;
  const size_t first = err.find(in_.string() + "/a-bad.png: ");
  const size_t deep = err.find(": cannot be read: File name too long\n");
  const size_t last = err.find(in_.string() + "/z-bad.png: ");
  EXPECT_TRUE(first < deep && deep < last && last != std::string::npos) << err;
  EXPECT_NE(err.find("240 written, 3 failed\n"), std::string::npos) << err;
}

// The progress line is drawn only on a terminal or when asked for; --quiet keeps errors only.
TEST_F(BatchCli, ProgressOnlyWhenAskedForOffATerminalAndQuietKeepsErrorsOnly) {
  for (int i = 0; i < 6; ++i)
    Write(in_ / ("s" + std::to_string(i) + ".png"), Slurp(kExamples / "slime.png"));
  Write(in_ / "z.png", "\x89PNG\r\n\x1a\n and then nothing of a PNG");
  struct Case {
    const char* flags;
    bool progress, closing;
  };
  const Case cases[] = {{"", false, true}, {"--progress", true, true}, {"--quiet", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    fs::remove_all(dir_ / "res");
    const CliResult r = Run("recolour --swap green:blue " + std::string(c.flags) + " " +
                            in_.string() + " -d " + Path("res"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find('\r') != std::string::npos, c.progress) << r.err;
    EXPECT_NE(r.err.find(Path("in/z.png") + ": "), std::string::npos) << r.err;
    // The line is taken away before anything else is printed after it.
    const size_t last = r.err.rfind("\r\033[K");
    const std::string tail = last == std::string::npos ? r.err : r.err.substr(last + 4);
    EXPECT_EQ(tail.find("6 written, 1 failed\n") != std::string::npos, c.closing) << r.err;
  }
  EXPECT_EQ(
      Run("recolour --swap green:blue --quiet --progress " + in_.string() + " -d " + Path("res"))
          .status,
      2);
}

// A job keeps its shade maps from one file to the next: files whose palettes differ from the
// file's before only where the swap's comparisons or writes would see it still get what each
// gets alone. Every sprite shows each of its 256 entries once.
TEST_F(BatchCli, FilesOfOtherPalettesOneAfterAnotherGetWhatEachGetsAlone) {
  const std::vector<TPaletteEntry> first = test::DistinctPalette();
  std::vector<int> indices(256);
  std::iota(indices.begin(), indices.end(), 0);
  // The other palette: the first's with entry `entry` given the colour of the first's `takes`
  // (red's shades are entries 80-92, sky-blue's 16-28).
  struct Case {
    const char* what;
    int entry, takes;
  };
  const Case cases[] = {
      {"an entry outside the ramps shows a red shade", 5, 80},
      {"a sky-blue shade's colour comes earlier in the palette", 16, 3},
      {"two red shades of one colour", 82, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TPaletteEntry> other = first;
    other[size_t(c.entry)] = first[size_t(c.takes)];
    fs::remove_all(in_);
    fs::remove_all(dir_ / "res");
    fs::create_directories(in_);
    for (int i = 0; i < 4; ++i) {
      TBitmap sprite;
      test::MakeIndexed8(sprite, 16, 16, i % 2 ? other : first, indices);
      SaveByName(sprite, nullptr, (in_ / ("s" + std::to_string(i) + ".png")).string(), {});
    }
    const std::string swap = "recolour --swap red:sky-blue ";
    ASSERT_EQ(Run(swap + "-j 1 " + in_.string() + " -d " + Path("res")).status, 0);
    for (int i = 0; i < 4; ++i) {
      const std::string name = "s" + std::to_string(i) + ".png";
      ASSERT_EQ(Run(swap + (in_ / name).string() + " -o " + Path("alone.png")).status, 0);
      EXPECT_EQ(Slurp(dir_ / "res" / name), Slurp(Path("alone.png"))) << name;
    }
  }
}

// A stop signal mid-batch: the files under way are finished, nothing half-written or
// temporary is left, every file written is whole, and the count says how far it got.
TEST_F(BatchCli, AStopSignalLeavesOnlyWholeFilesAndSaysHowManyWereWritten) {
  const std::string sheet = Slurp(kExamples / "hero-sheet.png");
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) Write(in_ / ("s" + std::to_string(1000 + i) + ".png"), sheet);
  ASSERT_EQ(
      Run("recolour --swap red:blue " + Path("in/s1000.png") + " -o " + Path("one.png")).status, 0);
  const std::string whole = Slurp(Path("one.png"));

  for (const int signal : {SIGINT, SIGTERM}) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", -j " + jobs);
      fs::remove_all(dir_ / "res");
      const std::string err = Path("stop-err");
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::execl(TINCT_CLI, TINCT_CLI, "recolour", "--swap", "red:blue", "-j", jobs, in_.c_str(),
                "-d", Path("res").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // Once the first file is there, the batch is under way.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      int status = 0;
      bool started = false, ended = false;
      while (!started && !ended && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        started = fs::exists(dir_ / "res/s1000.png", ec);
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (!ended) {
        ::kill(pid, signal);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      }
      ASSERT_TRUE(started && !ended) << Slurp(err);
      // It ends by the signal, as a shell script running it expects.
      ASSERT_TRUE(WIFSIGNALED(status)) << Slurp(err);
      EXPECT_EQ(WTERMSIG(status), signal);

      const auto written = Tree(dir_ / "res");
      for (const auto& [name, bytes] : written) {
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_TRUE(bytes == whole) << name;
      }
      EXPECT_LT(written.size(), size_t(kFiles));
      // The sheet has no palette of its own: its found ramps include red and blue, so no file
      // written has a warning.
      const std::string line =
          ClosingLine(written.size(), 0, 0, kFiles - written.size(), true) + "\n";
      const std::string text = Slurp(err);
      EXPECT_EQ(text.substr(text.size() - std::min(text.size(), line.size())), line) << text;
    }
  }
}

}  // namespace
}  // namespace tinct
