#include "host/session/rate_governor.h"

namespace quorvane::host {

void RateGovernor::setTuning(const WindowTuning& tuning) {
  const std::lock_guard lock(mutex_);
  tuning_ = tuning;
}

void RateGovernor::setRelay(bool onRelay, Kbps relayMax) {
  const std::lock_guard lock(mutex_);
  limits_.onRelay = onRelay;
  limits_.relayMax = relayMax;
}

void RateGovernor::restart(Kbps configured, bool transportAcks) {
  const std::lock_guard lock(mutex_);
  limits_.configured = configured;
  controller_.resetAbrState(configured);
  window_.reset();
  window_.setPeerSupportsTransportAck(transportAcks);
}

void RateGovernor::reconfigure(Kbps configured, bool transportAcks) {
  const std::lock_guard lock(mutex_);
  limits_.configured = configured;
  controller_.limitTo(configured);
  window_.setPeerSupportsTransportAck(transportAcks);
}

std::optional<Kbps> RateGovernor::onReport(const wire::FeedbackData& report, Instant now) {
  const std::lock_guard lock(mutex_);
  const auto budget = controller_.applyAbr(report, limits_, window_.advisory(now), now);
  if (!budget) return std::nullopt;
  return budget->video();
}

void RateGovernor::onTransportAck(const wire::TransportAckData& ack, Instant now) {
  const std::lock_guard lock(mutex_);
  window_.handleTransportAck(ack, limits_, controller_.minRtt(), tuning_, now);
}

void RateGovernor::onPacketSent(uint32_t seq, size_t bytes, Instant now) {
  const std::lock_guard lock(mutex_);
  window_.onPacketSent(seq, saturate<uint32_t>(bytes), now);
}

SendBudget RateGovernor::budget(Instant now) const {
  const std::lock_guard lock(mutex_);
  return {.total = controller_.currentBitrate(), .fecLevel = controller_.fecLevel(now)};
}

SendPlan RateGovernor::plan(Instant now) const {
  const std::lock_guard lock(mutex_);
  return {.fecLevel = controller_.fecLevel(now),
          .pacingTarget = window_.pacingTarget(controller_.currentBitrate(), limits_, now)};
}

}  // namespace quorvane::host
