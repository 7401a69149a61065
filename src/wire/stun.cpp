#include "wire/stun.h"

#include <arpa/inet.h>

#include "base/random.h"

namespace quorvane::wire {
namespace {

constexpr uint16_t kBindingRequest = 0x0001;
constexpr uint16_t kBindingSuccess = 0x0101;
constexpr uint32_t kMagicCookie = 0x2112A442;
constexpr uint16_t kPortMask = kMagicCookie >> 16;
constexpr size_t kHeaderSize = 20;

constexpr uint16_t kMappedAddress = 0x0001;
constexpr uint16_t kXorMappedAddress = 0x0020;
constexpr uint8_t kFamilyIpv4 = 1;
constexpr uint8_t kFamilyIpv6 = 2;

using AddressBytes = std::array<uint8_t, 16>;

struct Message {
  StunTransactionId txId{};
  ByteView attributes;
};

struct Mapping {
  CandidateEndpoint endpoint;
  bool xored = false;
};

std::optional<Message> parseMessage(ByteView datagram, uint16_t type) {
  ByteReader in(datagram);
  if (in.u16() != type) return std::nullopt;
  const size_t length = in.u16();
  if (in.u32() != kMagicCookie) return std::nullopt;
  Message message;
  std::ranges::copy(in.take(message.txId.size()), message.txId.begin());
  message.attributes = in.take(std::min(length, in.remaining()));
  return in.ifWhole(message);
}

/// Applies the mask that hides an address from NATs which rewrite payloads, or takes it off.
AddressBytes xorAddress(ByteView address, const StunTransactionId& txId) {
  AddressBytes result;
  ByteWriter(result).u32(kMagicCookie).bytes(txId);
  for (size_t i = 0; i < address.size(); ++i) result[i] ^= address[i];
  return result;
}

std::optional<Mapping> parseMapping(uint16_t type, ByteView value, const StunTransactionId& txId) {
  if (type != kMappedAddress && type != kXorMappedAddress) return std::nullopt;
  ByteReader in(value);
  in.take(1);
  const uint8_t family = in.u8();
  const uint16_t port = in.u16();
  const bool v6 = family == kFamilyIpv6;
  const ByteView address = in.take(v6 ? 16 : 4);
  if (!in.ok() || (!v6 && family != kFamilyIpv4)) return std::nullopt;

  const bool xored = type == kXorMappedAddress;
  const AddressBytes unmasked = xorAddress(address, txId);
  std::array<char, INET6_ADDRSTRLEN> text{};
  inet_ntop(v6 ? AF_INET6 : AF_INET, xored ? unmasked.data() : address.data(), text.data(), text.size());
  return Mapping{
      {.ip = text.data(), .port = static_cast<uint16_t>(xored ? port ^ kPortMask : port), .v6 = v6}, xored};
}

/// The addresses in a success response to `expected`, in order, up to the first cut-off attribute.
std::vector<Mapping> mappingsIn(ByteView datagram, const StunTransactionId& expected) {
  const auto message = parseMessage(datagram, kBindingSuccess);
  if (!message || message->txId != expected) return {};
  std::vector<Mapping> mappings;
  for (ByteReader in(message->attributes); in.ok();) {
    const uint16_t type = in.u16();
    const ByteView value = in.take(in.u16());
    if (auto mapping = parseMapping(type, value, expected)) mappings.push_back(std::move(*mapping));
    in.take(-value.size() % 4);  // Values are padded to four bytes.
  }
  return mappings;
}

/// As RFC 5389 frames a message: the length field counts exactly the attributes that follow the header,
/// and each attribute, padded to four bytes, fits in them. An answer to anything else would only help
/// someone bounce traffic off us.
bool isWellFormed(ByteView datagram) {
  ByteReader head(datagram);
  head.take(2);
  if (datagram.size() < kHeaderSize || head.u16() != datagram.size() - kHeaderSize) return false;
  for (ByteReader in(datagram.subspan(kHeaderSize)); in.remaining() > 0;) {
    in.take(2);
    const size_t padded = (in.u16() + 3U) & ~size_t{3};
    if (!in.ok() || padded > in.remaining()) return false;
    in.take(padded);
  }
  return true;
}

CandidateEndpoint withKind(CandidateEndpoint endpoint, std::string_view kind) {
  endpoint.kind = kind;
  return endpoint;
}

}  // namespace

StunRequest buildStunRequest() {
  StunRequest request{};
  fillRandom(request.txId);
  ByteWriter(request.bytes).u16(kBindingRequest).u16(0).u32(kMagicCookie).bytes(request.txId);
  return request;
}

std::optional<CandidateEndpoint> parseStunResponse(ByteView datagram, const StunTransactionId& expected) {
  const auto mappings = mappingsIn(datagram, expected);
  if (mappings.empty()) return std::nullopt;
  const auto xored = std::ranges::find_if(mappings, &Mapping::xored);
  return withKind((xored != mappings.end() ? *xored : mappings.back()).endpoint, "stun");
}

std::optional<CandidateEndpoint> parseStunResponseIpv4(ByteView datagram, const StunTransactionId& expected) {
  for (const Mapping& mapping : mappingsIn(datagram, expected)) {
    if (!mapping.endpoint.v6) return withKind(mapping.endpoint, "srflx");
  }
  return std::nullopt;
}

std::optional<StunTransactionId> parseStunRequest(ByteView datagram) {
  const auto message = parseMessage(datagram, kBindingRequest);
  if (!message || !isWellFormed(datagram)) return std::nullopt;
  return message->txId;
}

Bytes buildStunResponse(const StunTransactionId& txId, ByteView address, uint16_t port) {
  const auto valueSize = static_cast<uint16_t>(4 + address.size());
  const auto attributeSize = static_cast<uint16_t>(4 + valueSize);
  const AddressBytes masked = xorAddress(address, txId);

  Bytes bytes(kHeaderSize + attributeSize);
  ByteWriter out(bytes);
  out.u16(kBindingSuccess).u16(attributeSize).u32(kMagicCookie).bytes(txId);
  out.u16(kXorMappedAddress).u16(valueSize).u8(0).u8(address.size() == 4 ? kFamilyIpv4 : kFamilyIpv6);
  out.u16(port ^ kPortMask).bytes(ByteView(masked).first(address.size()));
  return bytes;
}

}  // namespace quorvane::wire
