#include "app/shell/shell_tray.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/shell/close_behavior.h"

namespace quorvane::app {

namespace {

/// The app's icon as the shell draws it: a deep rounded square, a light ring and a blue tail.
QIcon appIcon() {
  QIcon icon;
  for (const int side : {16, 22, 24, 32, 48, 64}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    QLinearGradient deep(0, 0, 0, s);
    deep.setColorAt(0, QColor(0x3B, 0x4A, 0x6B));
    deep.setColorAt(1, QColor(0x11, 0x18, 0x27));
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, s, s), s * 0.23, s * 0.23);
    painter.fillPath(square, deep);
    const double ring = std::max(1.5, s * 0.085);
    painter.setPen(QPen(QColor(0xF8, 0xFA, 0xFC), ring));
    painter.drawEllipse(QRectF(s * 0.22 + ring / 2, s * 0.2 + ring / 2, s * 0.5 - ring, s * 0.5 - ring));
    painter.setPen(QPen(QColor(0x38, 0xBD, 0xF8), ring, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.64, s * 0.64), QPointF(s * 0.78, s * 0.78));
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

std::unique_ptr<QPlatformSystemTrayIcon> themeTrayIcon() {
  const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
  return std::unique_ptr<QPlatformSystemTrayIcon>(theme != nullptr ? theme->createPlatformSystemTrayIcon()
                                                                   : nullptr);
}

}  // namespace

ShellTray::ShellTray(QObject* parent) : ShellTray(themeTrayIcon(), parent) {}

ShellTray::ShellTray(std::unique_ptr<QPlatformSystemTrayIcon> icon, QObject* parent)
    : QObject(parent), icon_(std::move(icon)) {
  if (icon_ && !icon_->isSystemTrayAvailable()) icon_.reset();
  if (!icon_) return;

  icon_->init();
  icon_->updateIcon(appIcon());
  icon_->updateToolTip(toolTip_);
  connect(icon_.get(), &QPlatformSystemTrayIcon::activated, this,
          [this](QPlatformSystemTrayIcon::ActivationReason reason) {
            if (reason == QPlatformSystemTrayIcon::Trigger || reason == QPlatformSystemTrayIcon::DoubleClick)
              emit showRequested();
          });
  menu_.reset(icon_->createMenu());
  if (menu_) {
    addMenuEntry(kShowLabel, &ShellTray::showRequested);
    addMenuEntry(kQuitLabel, &ShellTray::quitRequested);
    icon_->updateMenu(menu_.get());
  }
}

ShellTray::~ShellTray() {
  if (icon_) icon_->cleanup();
}

void ShellTray::addMenuEntry(const QString& label, void (ShellTray::*chosen)()) {
  std::unique_ptr<QPlatformMenuItem> entry(menu_->createMenuItem());
  if (!entry) return;
  entry->setTag(reinterpret_cast<quintptr>(entry.get()));
  entry->setText(label);
  entry->setEnabled(true);
  entry->setVisible(true);
  connect(entry.get(), &QPlatformMenuItem::activated, this, chosen);
  menu_->insertMenuItem(entry.get(), nullptr);
  entries_.push_back(std::move(entry));
}

void ShellTray::setToolTip(const QString& text) {
  if (text == toolTip_) return;
  toolTip_ = text;
  if (icon_) icon_->updateToolTip(text);
  emit toolTipChanged();
}

QString ShellTray::closeAction(const QString& behavior) const {
  return windowCloseName(windowCloseFor(behavior, available()));
}

}  // namespace quorvane::app
