/*
 * Runs the same clean-up before either kind of connection.
 */
#include "engine/client_session.h"

namespace quorvane::engine {

// The old session is disconnected first, and only then are its picture and mute cleared, before
// the new connection begins.
void ClientSession::startClean() {
  client_.disconnect();
  decoder_.clearLatestPicture();
  audio_.clearMuteForNewSession();
}

void ClientSession::connectP2p(transport::PairedTarget target, const wire::StreamConfigData& config) {
  startClean();
  client_.connectP2p(std::move(target), config);
}

void ClientSession::connectLan(transport::LanTarget target, const wire::StreamConfigData& config) {
  startClean();
  client_.connectLan(std::move(target), config);
}

}  // namespace quorvane::engine
