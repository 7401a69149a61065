#pragma once

#include <QString>

#include "app/services/json_values.h"

namespace quorvane::app {

/// The signed-in account as the service describes it. A value.
struct UserProfile {
  QString phone;
  QString nickname;

  /// From the "user" object of a session reply.
  [[nodiscard]] static UserProfile fromJson(const Json& user);
  /// The phone with its middle hidden; "-" when there is none.
  [[nodiscard]] QString maskedPhone() const;
  /// The nickname, else the masked phone.
  [[nodiscard]] QString displayName() const;
  friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

}  // namespace quorvane::app
