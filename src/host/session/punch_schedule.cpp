#include "host/session/punch_schedule.h"

#include <algorithm>

namespace quorvane::host {
namespace {

constexpr int kRounds = 24;
constexpr Micros kRoundInterval = 160ms;
constexpr int kFirstRelayRound = 9;
constexpr int kRelayRoundStride = 3;

}  // namespace

void PunchSchedule::add(uint32_t token, std::vector<platform::SocketAddress> peers, Instant now) {
  series_.push_back({.token = token, .peers = std::move(peers), .due = now});
}

std::vector<PunchSchedule::Round> PunchSchedule::takeDueRounds(Instant now) {
  std::vector<Round> rounds;
  for (Series& series : series_) {
    if (now < series.due) continue;
    const bool relay = series.round >= kFirstRelayRound && series.round % kRelayRoundStride == 0;
    rounds.push_back({.token = series.token, .peers = series.peers, .includesRelay = relay});
    series.due = now + kRoundInterval;
    ++series.round;
  }
  std::erase_if(series_, [](const Series& series) { return series.round == kRounds; });
  return rounds;
}

Instant PunchSchedule::nextDue() const {
  Instant next = Instant::max();
  for (const Series& series : series_) next = std::min(next, series.due);
  return next;
}

}  // namespace quorvane::host
