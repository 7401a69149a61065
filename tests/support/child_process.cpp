#include "support/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "base/folders.h"
#include "base/handle.h"

namespace quorvane::test {

std::string builtProgram(std::string_view name) {
  return programFolder().parent_path() / "bin" / name;
}

ChildProcess::ChildProcess(const Command& command) {
  // Everything is prepared first: between fork and exec a threaded program may not allocate.
  std::vector<std::string> words = {"env"};
  for (const auto& [name, value] : command.environment) words.push_back(name + "=" + value);
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  writeFile(files_.path() / "input", command.input);
  const UniqueFd input(open((files_.path() / "input").c_str(), O_RDONLY | O_CLOEXEC));
  const UniqueFd output(
      open((files_.path() / "output").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + command.arguments.front());
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(input.get(), STDIN_FILENO);
    dup2(output.get(), STDOUT_FILENO);
    dup2(output.get(), STDERR_FILENO);
    execv("/usr/bin/env", argv.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  signal(SIGTERM);
  if (wait(3s)) return;
  signal(SIGKILL);
  wait();
}

void ChildProcess::signal(int number) const {
  if (!status_) kill(pid_, number);
}

std::optional<int> ChildProcess::wait(Micros limit) {
  int status = 0;
  if (!status_ && eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return status_;
}

bool ChildProcess::waitForOutput(std::string_view text, Micros limit) const {
  return eventually([&] { return output().find(text) != std::string::npos; }, limit);
}

}  // namespace quorvane::test
