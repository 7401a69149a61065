#include "app/design/quorvane_colors.h"

#include <cmath>

namespace quorvane::app::design {
namespace {

QuorvaneColors makeSet(const std::array<QRgb, QuorvaneColors::kCount>& values) {
  QuorvaneColors set;
  auto members = set.members();
  for (std::size_t i = 0; i < members.size(); ++i) *members[i] = QColor::fromRgba(values[i]);
  return set;
}

}  // namespace

const QuorvaneColors& QuorvaneColors::dark() {
  static const QuorvaneColors set = makeSet({
      0xFF000000, 0xFF141416, 0xFF1C1C1F, 0xFF1E1E22, 0x1FFFFFFF, 0x2EFFFFFF, 0x42FFFFFF,
      0xFFF4F4F6, 0xCCFFFFFF, 0x88FFFFFF, 0x5EFFFFFF, 0xFF8E8E93, 0xFFF4F4F6, 0xFF09090B,
      0xFFF4F4F6, 0xFF202024, 0x33FFFFFF, 0xFF34D399, 0xFFEF4444, 0xA6141416, 0x1EFFFFFF,
      0xFFFFFFFF, 0xFF1B1B1F, 0xFF111114, 0x26FFFFFF, 0xFFF4F4F6, 0xFFF4F4F6, 0xFF09090B,
  });
  return set;
}

const QuorvaneColors& QuorvaneColors::light() {
  static const QuorvaneColors set = makeSet({
      0xFFF7F7F7, 0xFFFFFFFF, 0xFFF2F2F4, 0xFFF0F0F2, 0x14000000, 0x1F000000, 0x33000000,
      0xFF09090B, 0xCC09090B, 0x8F09090B, 0x5C09090B, 0xFF6E6E73, 0xFF111113, 0xFFFFFFFF,
      0xFF111113, 0xFFECECEF, 0x21000000, 0xFF16A34A, 0xFFDC2626, 0xB8FFFFFF, 0x12000000,
      0xFF09090B, 0xFFF6F3EC, 0xFFECE8DF, 0x1F18181B, 0xFF141416, 0xFF141416, 0xFFFFFFFF,
  });
  return set;
}

std::array<QColor*, QuorvaneColors::kCount> QuorvaneColors::members() {
  return {&background,  &surface,    &surfaceAlt,    &fill,     &hairline,  &border,       &borderStrong,
          &textPrimary, &textSoft,   &textSecondary, &textHint, &textLabel, &primary,      &onPrimary,
          &secondary,   &fillAccent, &borderAccent,  &success,  &error,     &surfaceGlass, &selection,
          &contrast,    &paperWarm,  &paperWarmDeep, &tintSoft, &warning,   &inkAlt,       &onSecondary};
}

std::array<const QColor*, QuorvaneColors::kCount> QuorvaneColors::members() const {
  auto writable = const_cast<QuorvaneColors*>(this)->members();
  std::array<const QColor*, kCount> result{};
  std::copy(writable.begin(), writable.end(), result.begin());
  return result;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  const auto channel = [t](int from, int to) {
    return std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255);
  };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                channel(a.alpha(), b.alpha()));
}

QuorvaneColors QuorvaneColors::lerp(const QuorvaneColors& other, double t) const {
  QuorvaneColors result;
  const auto from = members();
  const auto to = other.members();
  auto into = result.members();
  for (std::size_t i = 0; i < into.size(); ++i) *into[i] = lerpColor(*from[i], *to[i], t);
  return result;
}

bool operator==(const QuorvaneColors& a, const QuorvaneColors& b) {
  const auto left = a.members();
  const auto right = b.members();
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i]->rgba() != right[i]->rgba()) return false;
  }
  return true;
}

}  // namespace quorvane::app::design
