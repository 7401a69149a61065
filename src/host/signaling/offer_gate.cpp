#include "host/signaling/offer_gate.h"

#include "base/text.h"

namespace quorvane::host {
namespace {

platform::Confirmation assistQuestion() {
  return {.title = "Quorvane 远程协助确认",
          .message = "有远程用户请求通过一次性协助链接控制本机，是否允许连接？（30 秒内未确认将自动拒绝）",
          .refuseLabel = "拒绝",
          .approveLabel = "允许连接",
          .timeout = 30s};
}

std::string about(const PeerOffer& offer, std::string_view event) {
  return concat(event, " (token=", maskedToken(offer.token), ")");
}

}  // namespace

OfferGate::OfferGate(Ask ask, Admit admit, LogSink log)
    : ask_(std::move(ask)), admit_(std::move(admit)), log_(std::move(log)) {}

OfferGate::~OfferGate() {
  closing_.request_stop();
}

void OfferGate::handlePeerPair(const PeerOffer& offer) {
  if (!offer.requireConfirm) {
    admit_(offer);
    return;
  }
  log_("Security", about(offer, "Assist connection requires local desktop user confirmation"));
  questions_.remove_if(
      [](const auto& question) { return question.wait_for(0s) == std::future_status::ready; });
  questions_.push_back(std::async(std::launch::async, &OfferGate::confirm, this, offer));
}

void OfferGate::confirm(const PeerOffer& offer) const {
  if (ask_(assistQuestion(), closing_.get_token()) != platform::ConfirmationResult::Approved) {
    log_("Security", about(offer, "Local desktop user denied or timed out remote assist"));
    return;
  }
  log_("Security", about(offer, "Local desktop user approved remote assist"));
  admit_(offer);
}

}  // namespace quorvane::host
