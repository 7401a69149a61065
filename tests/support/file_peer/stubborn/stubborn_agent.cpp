// Stands in for the host agent where a test needs one that will not go: it ignores SIGTERM, notes in
// its working folder that one came, and keeps what it was given on its standard input there too.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

extern "C" void noteTerm(int /*signal*/) {
  const int file = ::open("terms", O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (file >= 0) {
    if (::write(file, "TERM\n", 5) < 0) {
      // Nothing to be done inside a signal handler.
    }
    ::close(file);
  }
}

}  // namespace

int main() {
  std::signal(SIGTERM, noteTerm);
  const std::string input(std::istreambuf_iterator<char>(std::cin), {});
  std::ofstream("input") << input;
  std::cout << "[Network] Listening UDP port: 23999" << std::endl;
  for (;;) ::pause();
}
