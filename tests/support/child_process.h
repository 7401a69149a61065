#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/eventually.h"
#include "support/temp_folder.h"

namespace quorvane::test {

/// The path of one of our programs in this build.
[[nodiscard]] std::string builtProgram(std::string_view name);

struct Command {
  std::vector<std::string> arguments;              ///< The first is the program, looked up on PATH.
  std::map<std::string, std::string> environment;  ///< Laid over the test's own.
  std::string input;                               ///< All of its standard input.
};

/// A program that a test started. It ends with the object, or with the thread that made it.
class ChildProcess {
 public:
  explicit ChildProcess(const Command& command);
  ~ChildProcess();

  [[nodiscard]] pid_t pid() const { return pid_; }
  void signal(int number) const;
  /// The exit status, or 128 plus the signal that ended it. Nothing while it still runs.
  std::optional<int> wait(Micros limit = kPatience);

  /// Standard output and standard error so far.
  [[nodiscard]] std::string output() const { return readFile(files_.path() / "output"); }
  [[nodiscard]] bool waitForOutput(std::string_view text, Micros limit = kPatience) const;

 private:
  TempFolder files_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace quorvane::test
