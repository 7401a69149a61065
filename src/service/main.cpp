/*
 * Reads the options, settles the data folder and runs the server, with separate exit codes for a
 * wrong command line and for other failures.
 */
#include <sys/stat.h>

#include <iostream>
#include <vector>

#include "base/folders.h"
#include "service/network/server.h"

int main(int argc, char** argv) {
  using quorvane::service::Options;
  constexpr int kUsageError = 2;

  try {
    Options options = Options::parse(std::vector<std::string_view>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << Options::usage();
      return EXIT_SUCCESS;
    }
    // Affects only files created afterwards, so it has to come before the server starts.
    umask(S_IRWXG | S_IRWXO);  // The database is for its owner only.
    if (options.dataFolder.empty()) options.dataFolder = quorvane::appSupportFolder() / "service";
    quorvane::service::runServer(options);
    return EXIT_SUCCESS;
  } catch (const std::invalid_argument& mistake) {
    // This handler must stay ahead of the one for std::exception, which would otherwise catch
    // these too.
    std::cerr << "quorvane-service: " << mistake.what() << " (see --help)\n";
    return kUsageError;
  } catch (const std::exception& failure) {
    std::cerr << "quorvane-service: " << failure.what() << '\n';
    return EXIT_FAILURE;
  }
}
