#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/random.h"
#include "wire/ciphers.h"
#include "wire/packet_header.h"
#include "wire/sequence.h"

namespace quorvane::wire {

/// Also the number that starts the nonce of every packet this side sends.
enum class Side : uint32_t { Host = 1, Viewer = 2 };

/// A packet that is ready to send, in the caller's buffer.
struct OutgoingPacket {
  ByteView bytes;
  uint32_t seq = 0;
  bool sealed = false;
};

/// One peer's key pair, session keys, sequence counter and replay window. Until `activate`, and for
/// probes always, packets pass through plain.
///
/// Any thread may seal; one thread opens. The cipher runs outside the lock.
class SessionCrypto {
 public:
  explicit SessionCrypto(Side side, const Key& privateKey = randomBytes<sizeof(Key)>());

  /// What signalling messages carry as "pub_key".
  [[nodiscard]] std::string publicKeyBase64() const;

  /// Derives the session's keys and starts counter and window afresh. A failure changes nothing.
  /// The same peer key and token give the same keys, so a caller must never use a token twice.
  [[nodiscard]] bool activate(std::string_view peerPubKeyBase64, uint32_t sessionToken);
  /// Forgets the session. The key pair stays.
  void reset();
  [[nodiscard]] bool isActive() const;

  /// The sequence number for a plain packet that the caller builds.
  [[nodiscard]] uint32_t nextPlainSeq();

  /// Writes `header`, with the next sequence number, and the payload to the start of `buffer`.
  /// Nothing when it does not fit or cannot be sealed.
  [[nodiscard]] std::optional<OutgoingPacket> sealPacketNextSeq(PacketHeader header, ByteView payload,
                                                                ByteSpan buffer);

  /// Opens `datagram` in place and gives its payload. Nothing when it is short, replayed, too old or
  /// not authentic; its body may then have been overwritten.
  [[nodiscard]] std::optional<ByteView> openPacket(ByteSpan datagram, const PacketHeader& header);

 private:
  struct SessionKeys {
    Key sending;
    Key receiving;
  };

  void begin(const std::optional<SessionKeys>& keys);

  const Side side_;
  const Key privateKey_;

  mutable std::mutex mutex_;
  std::optional<SessionKeys> keys_;
  SendCounter counter_;
  ReplayWindow window_;
};

/// The viewer makes one for each connection, and with it a new key pair.
struct AppleSessionCrypto : SessionCrypto {
  AppleSessionCrypto() : SessionCrypto(Side::Viewer) {}
};

/// The host agent keeps one, and its key pair, for its whole run.
struct HostSessionCrypto : SessionCrypto {
  HostSessionCrypto() : SessionCrypto(Side::Host) {}
};

}  // namespace quorvane::wire
