#include "transport/streams/jank_telemetry.h"

#include <iomanip>
#include <locale>
#include <numeric>
#include <sstream>

#include "transport/receive/link_state.h"
#include "transport/streams/chunk_sending.h"

namespace quorvane::transport {
namespace {

/// A stage of a frame's journey, with its bounds in milliseconds.
struct Stage {
  std::string_view cause;
  std::string_view key;
  double good;
  double jank;
  double bad;
};

constexpr std::array kStages{
    Stage{.cause = "capture", .key = "cap", .good = 2.5, .jank = 10, .bad = 16},
    Stage{.cause = "encode", .key = "enc", .good = 4, .jank = 12, .bad = 20},
    Stage{.cause = "transport", .key = "net", .good = 4, .jank = 18, .bad = 35},
    Stage{.cause = "decode", .key = "dec", .good = 5, .jank = 15, .bad = 28},
    Stage{.cause = "render", .key = "ren", .good = 2, .jank = 14, .bad = 16},
};
using Scores = std::array<int, kStages.size()>;

constexpr double kJankTotalMs = 25;
constexpr size_t kMaxSamples = 300;
constexpr size_t kMaxReportSize = 512;
constexpr Micros kLogInterval = 1s;
constexpr Micros kReportInterval = 5s;

bool isJank(std::span<const double> times) {
  return std::accumulate(times.begin(), times.end(), 0.0) >= kJankTotalMs ||
         !std::equal(times.begin(), times.end(), kStages.begin(),
                     [](double time, const Stage& stage) { return time < stage.jank; });
}

/// From 100 for a good time down to 0 for a bad one.
int scoreDim(double time, const Stage& stage) {
  if (time <= stage.good) return 100;
  if (time < stage.bad) return static_cast<int>((1 - (time - stage.good) / (stage.bad - stage.good)) * 100);
  return 0;
}

double p95(std::vector<double> samples) {
  const auto rank = samples.begin() + static_cast<ptrdiff_t>(samples.size() * 95 / 100);
  std::nth_element(samples.begin(), rank, samples.end());
  return *rank;
}

/// Writes one decimal, behind a point whatever the user's language.
std::ostringstream decimalText() {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(1);
  return text;
}

std::string describe(const DecodeFrameResult& result, const Scores& scores, size_t cause) {
  const DecodeFrameContext& context = result.context;
  std::ostringstream line = decimalText();
  line << "7-stage cap=" << context.hostCapMs << "ms enc=" << context.hostEncMs
       << "ms pacer=" << context.hostPacerMs << "ms rx=" << context.rxNetMs << "ms q=" << result.qMs
       << "ms dec=" << result.decMs << "ms ren=" << result.renMs << "ms | scores(";
  for (size_t stage = 0; stage < kStages.size(); ++stage) {
    line << (stage > 0 ? " " : "") << kStages[stage].key << '=' << scores[stage];
  }
  line << ") | jank attribution cause:" << kStages[cause].cause;
  return line.str();
}

}  // namespace

JankTelemetry::JankTelemetry(PacketSender& sender, LogSink log) : sender_(sender), log_(std::move(log)) {}

void JankTelemetry::evaluateAndRecord(const DecodeFrameResult& result) {
  const DecodeFrameContext& context = result.context;
  const StageTimes times{context.hostCapMs, context.hostEncMs, context.hostPacerMs + context.rxNetMs,
                         result.qMs + result.decMs, result.renMs};
  if (!isJank(times)) return;

  Scores scores;
  std::ranges::transform(times, kStages, scores.begin(), scoreDim);
  const auto cause = static_cast<size_t>(std::ranges::min_element(scores) - scores.begin());
  const Instant now = fromTimestampUs(result.doneUs);

  std::unique_lock lock(mutex_);
  const bool logIsDue = hasElapsed(kLogInterval, lastLog_, now);
  if (logIsDue) lastLog_ = now;
  const std::optional<Report> report = recordLocked(times, cause, now);
  lock.unlock();

  if (logIsDue) log_("Jank", describe(result, scores, cause));
  if (!report) return;
  sendChunk(sender_,
            {.streamId = wire::kTelemetryStream.id,
             .kind = wire::kTelemetryStream.kind,
             .flags = wire::DataStreamHeader::kLastChunk,
             .seq = report->seq,
             .totalLength = static_cast<uint32_t>(report->json.size())},
            asBytes(report->json));
}

std::optional<JankTelemetry::Report> JankTelemetry::recordLocked(const StageTimes& times, size_t cause,
                                                                 Instant now) {
  if (!window_) window_ = Window{.start = now};
  ++window_->janksByCause[cause];
  if (window_->samples.size() < kMaxSamples) window_->samples.push_back(times);
  if (now < window_->start + kReportInterval) return std::nullopt;

  std::string json = window_->toJson();
  window_ = Window{.start = now};
  if (json.size() > kMaxReportSize) return std::nullopt;
  return Report{.seq = nextSeq_++, .json = std::move(json)};
}

std::string JankTelemetry::Window::toJson() const {
  const auto topCause = static_cast<size_t>(std::ranges::max_element(janksByCause) - janksByCause.begin());
  std::ostringstream json = decimalText();
  json << R"({"platform":"linux","decoder":"libavcodec","top_jank_cause":")" << kStages[topCause].cause
       << R"(","janks":)" << std::reduce(janksByCause.begin(), janksByCause.end()) << R"(,"p95_ms":{)";
  for (size_t stage = 0; stage < kStageCount; ++stage) {
    std::vector<double> times;
    for (const StageTimes& sample : samples) times.push_back(sample[stage]);
    json << (stage > 0 ? "," : "") << '"' << kStages[stage].key << "\":" << p95(std::move(times));
  }
  json << "}}";
  return json.str();
}

}  // namespace quorvane::transport
