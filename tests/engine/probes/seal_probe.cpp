// Seals or opens one text with the user's key store, as the app does: "seal TEXT" or "open SEALED".
// Prints the answer on one line; an empty line is a failure.
#include <cstring>
#include <iostream>

#include "engine/key_sealing.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto store = quorvane::platform::openSecretStore();
  quorvane::engine::KeySealer sealer(*store);
  const QString text = QString::fromUtf8(argv[2]);
  const QString answer = std::strcmp(argv[1], "seal") == 0 ? sealer.protect(text) : sealer.unprotect(text);
  std::cout << answer.toStdString() << std::endl;
  return 0;
}
