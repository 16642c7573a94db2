/*
 * Runs the command-line tool from a test, capturing its exit code and both output streams through
 * files in a temporary folder. SetUp makes the folder, Run redirects into it and reads the files
 * back, and TearDown deletes it.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tinct::test {

struct CliResult {
  int status;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs tinct-cli (TINCT_CLI) as a user does, in a folder of its own that is removed afterwards.
class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named only by process id, so every test in one process reuses it; TearDown
    // empties it between tests.
    dir_ = std::filesystem::temp_directory_path() / ("tinct-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  CliResult Run(const std::string& args) {
    const std::string cmd =
        std::string(TINCT_CLI) + " " + args + " >" + Path("out") + " 2>" + Path("err");
    const int raw = std::system(cmd.c_str());
    // WEXITSTATUS takes the exit code out of the wait status that system returns.
    return {WEXITSTATUS(raw), Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace tinct::test
