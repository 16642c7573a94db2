// The window under a real X server: Xvfb with a window manager, started here for the run, and Qt
// on its xcb platform. Without Xvfb every test is skipped, saying why.
#include <QApplication>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "xvfb_display.h"

namespace tinct::test {
std::string gNoDisplay;
}

namespace {

// Starts a program whose output goes nowhere (a test runner reading ours must not wait on it)
// and which ends with this process, however this one ends.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  const int null = open("/dev/null", O_RDWR);
  for (int fd : {0, 1, 2}) dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Starts Xvfb on a display it picks itself (-displayfd), and answers that display's name.
std::string StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp"},
              fds[1]);
  close(fds[1]);
  std::string number;
  char c;
  while (pid && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? std::string() : ":" + number;
}

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests (as CTest does to find them) needs no display.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
  pid_t xvfb = 0, wm = 0;
  const std::string display = listing ? std::string() : StartXvfb(xvfb);
  if (display.empty()) {
    tinct::test::gNoDisplay = "Xvfb could not be started (is the xvfb package installed?)";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    wm = Spawn({"openbox"});  // the window is framed as on a desktop; without one it still runs
  }
  int status;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tinct");
    QApplication::setApplicationDisplayName("Tinct");
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  for (pid_t pid : {wm, xvfb}) {
    if (pid == 0) continue;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return status;
}
