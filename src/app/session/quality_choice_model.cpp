#include "app/session/quality_choice_model.h"

#include "app/services/remote_engine.h"
#include "app/session/quality_rules.h"

namespace quorvane::app {
namespace {

template <typename Enum, size_t Count>
std::optional<Enum> memberAt(const std::array<Enum, Count>& members, int index) {
  if (index < 0 || index >= static_cast<int>(Count)) return std::nullopt;
  return members[index];
}

template <typename Enum, size_t Count, typename Label>
QVariantList labelsOf(const std::array<Enum, Count>& members, Label label) {
  QVariantList labels;
  for (Enum member : members) labels.append(label(member));
  return labels;
}

}  // namespace

void QualityChoiceModel::askChroma444Support() {
  RemoteEngine::queryChroma444Supported().then(this, [this](bool supported) {
    if (supported == chroma444Supported_) return;
    chroma444Supported_ = supported;
    emit changed();
  });
}

int QualityChoiceModel::step() const {
  return static_cast<int>(quality_rules::stepOf(config().bitrateKbps));
}

QString QualityChoiceModel::stepTitle() const {
  return titleOf(quality_rules::stepOf(config().bitrateKbps));
}

QString QualityChoiceModel::stepCaption() const {
  return captionOf(quality_rules::stepOf(config().bitrateKbps));
}

QVariantList QualityChoiceModel::presetsSelected() const {
  QVariantList selected;
  for (int i = 0; i < static_cast<int>(quality_rules::kScenePresets.size()); ++i) {
    selected.append(quality_rules::presetSelected(config(), i));
  }
  return selected;
}

bool QualityChoiceModel::chroma444On() const {
  return quality_rules::chroma444Shown(config(), chroma444Supported_);
}

QVariantList QualityChoiceModel::presetLabels() {
  QVariantList labels;
  for (const auto& preset : quality_rules::kScenePresets) labels.append(preset.drawerLabel);
  return labels;
}

QVariantList QualityChoiceModel::sheetPresetLabels() {
  QVariantList labels;
  for (const auto& preset : quality_rules::kScenePresets) labels.append(preset.sheetLabel);
  return labels;
}

QVariantList QualityChoiceModel::stepTitles() {
  return labelsOf(kBitratePresets, [](BitratePreset step) { return titleOf(step); });
}

QVariantList QualityChoiceModel::frameRates() {
  QVariantList rates;
  for (int fps : quality_rules::kFrameRates) rates.append(fps);
  return rates;
}

QVariantList QualityChoiceModel::codecLabels() {
  return labelsOf(kVideoCodecOptions,
                  [](VideoCodecOption codec) { return quality_rules::shortLabelOf(codec); });
}

QVariantList QualityChoiceModel::codecFullLabels() {
  return labelsOf(kVideoCodecOptions, [](VideoCodecOption codec) { return labelOf(codec); });
}

QVariantList QualityChoiceModel::hdrLabels() {
  return labelsOf(kHdrModeOptions, [](HdrModeOption mode) { return labelOf(mode); });
}

QVariantList QualityChoiceModel::screenOffLabels() {
  return labelsOf(kScreenOffOptions, [](ScreenOffOption mode) { return labelOf(mode); });
}

QVariantList QualityChoiceModel::fixedSizes() {
  QVariantList sizes;
  for (const auto& chip : quality_rules::kFixedSizes) {
    sizes.append(QVariantMap{{QStringLiteral("label"), chip.label},
                             {QStringLiteral("width"), chip.size.width()},
                             {QStringLiteral("height"), chip.size.height()}});
  }
  return sizes;
}

QVariantMap QualityChoiceModel::localSize(double logicalWidth, double logicalHeight,
                                          double devicePixelRatio) {
  const QSize size = quality_rules::localSize(logicalWidth, logicalHeight, devicePixelRatio);
  return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

void QualityChoiceModel::choosePreset(int preset) {
  if (preset < 0 || preset >= static_cast<int>(quality_rules::kScenePresets.size())) return;
  take(quality_rules::withPreset(config(), preset));
}

void QualityChoiceModel::chooseStep(int step) {
  if (const auto preset = memberAt(kBitratePresets, step)) take(quality_rules::withStep(config(), *preset));
}

void QualityChoiceModel::chooseFps(int fps) {
  take(config().copyWith({.fps = fps}));
}

void QualityChoiceModel::chooseCodec(int codec) {
  if (const auto option = memberAt(kVideoCodecOptions, codec)) take(config().copyWith({.codec = *option}));
}

void QualityChoiceModel::chooseHdrMode(int mode) {
  if (const auto option = memberAt(kHdrModeOptions, mode))
    take(quality_rules::withHdrMode(config(), *option));
}

void QualityChoiceModel::requestChroma444(bool on) {
  if (!chroma444Supported_) return;
  const auto outcome = quality_rules::withChroma444(config(), on);
  if (outcome.hdrSwitched) emit toast(quality_rules::kChroma444HdrToast);
  take(outcome.config);
}

void QualityChoiceModel::chooseScreenOff(int mode) {
  if (const auto option = memberAt(kScreenOffOptions, mode)) take(config().copyWith({.screenOff = *option}));
}

void QualityChoiceModel::chooseSize(int width, int height) {
  take(config().copyWith({.width = width, .height = height}));
}

void QualityChoiceModel::commitTypedSize(const QString& width, const QString& height) {
  const StreamConfig now = config();
  if (now.screenOff != ScreenOffOption::VirtualDisplay) return;
  if (const auto size = quality_rules::typedSize(now, width, height))
    chooseSize(size->width(), size->height());
}

}  // namespace quorvane::app
