#include "app/services/user_profile.h"

namespace quorvane::app {
namespace {

/// Numbers this short are shown whole; an 11-digit mobile number keeps four at its end.
constexpr qsizetype kShownWhole = 6;
constexpr qsizetype kMobileLength = 11;

}  // namespace

UserProfile UserProfile::fromJson(const Json& user) {
  return {.phone = jsonText(user, "phone"), .nickname = jsonText(user, "nickname")};
}

QString UserProfile::maskedPhone() const {
  const QString digits = phone.trimmed();
  if (digits.isEmpty()) return QStringLiteral("-");
  if (digits.size() <= kShownWhole) return digits;
  return digits.left(3) + QStringLiteral("****") + digits.right(digits.size() == kMobileLength ? 4 : 3);
}

QString UserProfile::displayName() const {
  const QString name = nickname.trimmed();
  return name.isEmpty() ? maskedPhone() : name;
}

}  // namespace quorvane::app
