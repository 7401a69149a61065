// The main of test programs that talk to an X server from several threads, as the host agent does.
#include <gtest/gtest.h>

#include "platform/desktop_threads.h"

int main(int argc, char** argv) {
  quorvane::platform::prepareDesktopForThreads();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
