#pragma once

#include <future>
#include <list>
#include <stop_token>

#include "base/log.h"
#include "host/signaling/peer_offer.h"
#include "platform/confirmation_dialog.h"

namespace quorvane::host {

/// Lets offers through, after asking the person at this machine where an offer calls for that. A
/// refused offer is dropped, so its viewer's probes go unanswered. Used from one thread.
class OfferGate {
 public:
  using Ask =
      std::function<platform::ConfirmationResult(const platform::Confirmation&, const std::stop_token&)>;
  using Admit = std::function<void(const PeerOffer&)>;

  OfferGate(Ask ask, Admit admit, LogSink log);
  /// Refuses the questions that are still open.
  ~OfferGate();

  /// Never waits for an answer: each question gets a thread, which also admits its offer.
  void handlePeerPair(const PeerOffer& offer);

 private:
  void confirm(const PeerOffer& offer) const;

  const Ask ask_;
  const Admit admit_;
  const LogSink log_;
  std::stop_source closing_;
  std::list<std::future<void>> questions_;
};

}  // namespace quorvane::host
