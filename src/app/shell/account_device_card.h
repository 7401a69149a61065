#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "app/models/account_device.h"

namespace quorvane::app {

/// One text line under a card's name, in the text face or the monospaced one.
struct CardLine {
  QString text;
  bool mono = false;
};

/// What an account computer's card (`AccountDeviceCard.qml`) shows. The Remote and Devices tabs
/// share the card and fill in their own badge, detail lines, button text and removal. Main thread.
struct AccountDeviceCardEntry {
  AccountDevice device;
  bool isSelf = false;        ///< This computer: it cannot be opened from here.
  QString badge;              ///< Beside the name; none when empty.
  QList<CardLine> lines;      ///< Under the name, top to bottom.
  QString button;             ///< The full-width button's label.
  bool removable = false;     ///< Offers the remove button.
  bool wallpaperTag = false;  ///< The wallpaper may fly into the viewer.
  QString capsuleTag;         ///< The capsule's shared-element tag; none when empty.

  /// The map the card binds to; `canConnect` follows the device's online state.
  [[nodiscard]] QVariantMap toMap() const;
};

/// The device fields a wallpaper thumbnail reads.
[[nodiscard]] QVariantMap wallpaperDeviceMap(const AccountDevice& device);

/// The name a card shows: the device's, or "远程主机 " and its code when it has none.
[[nodiscard]] QString accountDeviceTitle(const AccountDevice& device);

}  // namespace quorvane::app
