#include "wire/session_crypto.h"

#include "base/text.h"

namespace quorvane::wire {
namespace {

constexpr std::string_view kDerivationLabel = "quorvane-session-v2";

Nonce nonceFor(Side sender, uint64_t counter) {
  Nonce nonce;
  ByteWriter(nonce).u32(static_cast<uint32_t>(sender)).u64(counter);
  return nonce;
}

Side peerOf(Side side) {
  return side == Side::Host ? Side::Viewer : Side::Host;
}

}  // namespace

SessionCrypto::SessionCrypto(Side side, const Key& privateKey) : side_(side), privateKey_(privateKey) {}

std::string SessionCrypto::publicKeyBase64() const {
  return toBase64(x25519PublicKey(privateKey_));
}

bool SessionCrypto::activate(std::string_view peerPubKeyBase64, uint32_t sessionToken) {
  const auto peerKey = fromBase64(peerPubKeyBase64);
  const auto secret = peerKey ? x25519SharedSecret(privateKey_, *peerKey) : std::nullopt;
  std::array<uint8_t, 2 * sizeof(Key)> derived;
  if (!secret || !hkdfSha256(*secret, u32Payload(sessionToken), asBytes(kDerivationLabel), derived))
    return false;

  const auto keyOf = [&](Side sender) {
    Key key;
    std::copy_n(derived.begin() + (sender == Side::Host ? 0 : key.size()), key.size(), key.begin());
    return key;
  };
  begin(SessionKeys{.sending = keyOf(side_), .receiving = keyOf(peerOf(side_))});
  return true;
}

void SessionCrypto::reset() {
  begin(std::nullopt);
}

void SessionCrypto::begin(const std::optional<SessionKeys>& keys) {
  const std::lock_guard lock(mutex_);
  keys_ = keys;
  counter_ = {};
  window_ = {};
}

bool SessionCrypto::isActive() const {
  const std::lock_guard lock(mutex_);
  return keys_.has_value();
}

uint32_t SessionCrypto::nextPlainSeq() {
  const std::lock_guard lock(mutex_);
  return counter_.takePlain();
}

std::optional<OutgoingPacket> SessionCrypto::sealPacketNextSeq(PacketHeader header, ByteView payload,
                                                               ByteSpan buffer) {
  std::unique_lock lock(mutex_);
  const bool sealed = keys_ && !isPlainType(header.type);
  const uint64_t counter = sealed ? counter_.takeSealed() : counter_.takePlain();
  const Key key = sealed ? keys_->sending : Key{};
  lock.unlock();

  const size_t size = PacketHeader::kSize + payload.size() + (sealed ? kTagSize : 0);
  if (size > buffer.size()) return std::nullopt;
  const ByteSpan head = buffer.first(PacketHeader::kSize);
  const ByteSpan body = buffer.first(size).subspan(head.size());

  header.seq = static_cast<uint32_t>(counter);
  ByteWriter(head).bytes(header.serialize());
  if (!sealed) {
    ByteWriter(body).bytes(payload);
  } else if (!aeadSeal(key, nonceFor(side_, counter), head, payload, body)) {
    return std::nullopt;
  }
  return OutgoingPacket{.bytes = buffer.first(size), .seq = header.seq, .sealed = sealed};
}

std::optional<ByteView> SessionCrypto::openPacket(ByteSpan datagram, const PacketHeader& header) {
  if (datagram.size() < PacketHeader::kSize) return std::nullopt;
  const ByteSpan body = datagram.subspan(PacketHeader::kSize);

  std::unique_lock lock(mutex_);
  if (!keys_ || isPlainType(header.type)) return body;
  const uint64_t counter = window_.extend(header.seq);
  if (!window_.isFresh(counter)) return std::nullopt;
  const Key key = keys_->receiving;
  lock.unlock();

  const auto payload =
      aeadOpen(key, nonceFor(peerOf(side_), counter), datagram.first(PacketHeader::kSize), body);
  if (!payload) return std::nullopt;

  lock.lock();
  // Another session may have begun meanwhile, and its window is not this packet's to move.
  if (keys_ && keys_->receiving == key) window_.accept(counter);
  return payload;
}

}  // namespace quorvane::wire
