#include "app/session/quality_sheet_model.h"

#include "app/session/quality_rules.h"

namespace quorvane::app {

QualitySheetModel::QualitySheetModel(QObject* parent) : QualityChoiceModel(parent) {
  askChroma444Support();
}

void QualitySheetModel::setInitial(const QVariantMap& config) {
  config_ = StreamConfig::fromMap(config, {});
  emit changed();
  emit sizeFieldsReset();
}

QString QualitySheetModel::chroma444Subtitle() const {
  return quality_rules::chroma444SheetSubtitle(config_, chroma444Supported());
}

QString QualitySheetModel::hdrDescription() const {
  return quality_rules::hdrDescription(config_.hdrMode);
}

void QualitySheetModel::enableVirtualDisplay(int width, int height) {
  take(config_.copyWith({.width = width, .height = height, .screenOff = ScreenOffOption::VirtualDisplay}));
}

void QualitySheetModel::take(const StreamConfig& next) {
  config_ = next;
  emit changed();
  emit sizeFieldsReset();
  emit configChosen(next.toMap());
}

}  // namespace quorvane::app
