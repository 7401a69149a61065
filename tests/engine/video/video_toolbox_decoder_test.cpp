/*
 * Frames encoded on the spot go through the real decoder, and the pictures, completion results,
 * log lines and reset notices that come back are checked against what was encoded. Decoding runs
 * on a thread other than the test's, so a test calls decode(), waits on settled() and only then
 * reads a picture or a result. A second EncodedStream stands for a change of size or codec,
 * because its first frame can start a session. Within one stream a later frame leans on the
 * earlier ones, so after a reset the test asks the encoder for a keyframe.
 */
#include "engine/video/video_toolbox_decoder.h"

#include <gmock/gmock.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <future>
#include <thread>

#include "engine/video/encoded_stream.h"
#include "engine/video/watched_decoder.h"
#include "platform/linux/codec/avcodec_handles.h"

namespace quorvane::engine {
namespace {

using namespace testing;
using platform::VideoFormat;

constexpr platform::Size kSmall{320, 180};

// The number given to decode() and the format really encoded are kept apart, so that a number such
// as 3 can be paired with an H.264 stream.
struct CodecCase {
  uint8_t codec;
  VideoFormat format;
};

class EachCodec : public TestWithParam<CodecCase> {};

TEST_P(EachCodec, ShowsThePictureInItsColoursAlsoAfterASizeChange) {
  WatchedDecoder watched;
  EncodedStream stream(GetParam().format, kSmall);
  EXPECT_TRUE(watched.decode(GetParam().codec, stream.encodeColour(0xC03020)));
  EXPECT_TRUE(watched.decode(GetParam().codec, stream.encodeColour(0x20A040)));
  ASSERT_TRUE(watched.settled());
  QImage picture = watched.decoder.copyLatestPicture();
  EXPECT_EQ(picture.size(), QSize(320, 180));
  EXPECT_TRUE(shows(picture, 10, 10, 0x20A040));
  EXPECT_TRUE(shows(picture, 300, 170, 0x20A040));

  // A new encoder, so its first frame brings the parameter sets of 256x144 and the decoder has to
  // change size with no reset in between.
  EncodedStream smaller(GetParam().format, {256, 144});
  EXPECT_TRUE(watched.decode(GetParam().codec, smaller.encodeColour(0x2060D0)));
  ASSERT_TRUE(watched.settled());
  picture = watched.decoder.copyLatestPicture();
  EXPECT_EQ(picture.size(), QSize(256, 144));
  EXPECT_TRUE(shows(picture, 200, 100, 0x2060D0));
  EXPECT_THAT(watched.results(), Each(Field(&transport::DecodeFrameResult::succeeded, true)));
  // Two pictures of the first size and one of the second: none is dropped or announced twice
  // across the change.
  EXPECT_EQ(watched.framesAvailable, 3);
  EXPECT_THAT(watched.notices(), IsEmpty());
}

// Codec 0 is H.264, and so is any unknown number such as AV1's 3.
INSTANTIATE_TEST_SUITE_P(Codecs, EachCodec,
                         Values(CodecCase{1, VideoFormat::H264}, CodecCase{2, VideoFormat::Hevc},
                                CodecCase{0, VideoFormat::H264}, CodecCase{3, VideoFormat::H264}));

TEST(VideoToolboxDecoder, DecodesAnExpectedFrameAndEndsASessionThatExpectsOneInVain) {
  WatchedDecoder watched;
  EncodedStream stream(VideoFormat::H264, kSmall);
  const auto expectFrame = [&] {
    // The expected time runs for an hour, far beyond the test, so a wait that ends does so because
    // of a frame or a reset and not because time ran out.
    watched.decoder.expectFrame(monotonicNow(), monotonicNow() + 1h);
    std::this_thread::sleep_for(20ms);  // For the session's thread to be polling.
  };
  expectFrame();  // Before there is a session: nothing to ready.
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());
  expectFrame();
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x20A040)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 10, 10, 0x20A040));
  // No frame follows this one, so reset() has to end the session while it is still expecting. If
  // it waited for the frame instead, the test would hang here.
  expectFrame();
  watched.decoder.reset();
  EXPECT_THAT(watched.results(), Each(Field(&transport::DecodeFrameResult::succeeded, true)));
}

TEST(VideoToolboxDecoder, ASizeChangeWithFramesStillQueuedShowsTheNewSizeWithoutAKeyframeRequest) {
  WatchedDecoder watched;
  std::promise<void> sizeChanged;
  const std::shared_future<void> changed = sizeChanged.get_future().share();
  // Atomic because the callback runs on the decoding thread. exchange() gives true once, so one
  // picture waits and the later ones pass straight through.
  std::atomic<bool> first = true;
  // The first picture holds the decoding thread, so that the frames behind it are still queued when
  // the new parameter sets replace their session.
  watched.decoder.onFrameAvailable = [&](int, int) {
    if (first.exchange(false)) changed.wait();
  };
  EncodedStream stream(VideoFormat::H264, kSmall);
  // The first of the four is held in the callback and the other three line up behind it.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  EncodedStream smaller(VideoFormat::H264, {256, 144});
  EXPECT_TRUE(watched.decode(1, smaller.encodeColour(0x2060D0)));
  // Reached only once decode() has taken the new size while the old picture is still held. A
  // decode() that waited for the old session to drain would never return, and it has to come
  // before settled(), since the held frame can't complete until then.
  sizeChanged.set_value();
  ASSERT_TRUE(watched.settled());
  const QImage picture = watched.decoder.copyLatestPicture();
  EXPECT_EQ(picture.size(), QSize(256, 144));
  EXPECT_TRUE(shows(picture, 200, 100, 0x2060D0));
  EXPECT_THAT(watched.notices(), IsEmpty());
}

TEST(VideoToolboxDecoder, FollowsACodecChangeAndReportsNoAv1) {
  WatchedDecoder watched;
  EncodedStream h264(VideoFormat::H264, kSmall);
  EncodedStream hevc(VideoFormat::Hevc, kSmall);
  EXPECT_TRUE(watched.decode(1, h264.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 50, 50, 0xC03020));
  EXPECT_TRUE(watched.decode(2, hevc.encodeColour(0x2060D0)));
  // A second HEVC frame in the same session: the log below has one line for each codec, not one
  // for each frame.
  EXPECT_TRUE(watched.decode(2, hevc.encodeColour(0xE0E0E0)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 50, 50, 0xE0E0E0));
  EXPECT_THAT(watched.log(), ElementsAre("libavcodec H.264 ready (320x180, yuv420p)",
                                         "libavcodec H.265 ready (320x180, yuv420p)"));

  const DecodeCapabilities capabilities = VideoToolboxDecoder::capabilities();
  EXPECT_TRUE(capabilities.h264);
  EXPECT_TRUE(capabilities.hevc);
  EXPECT_TRUE(capabilities.hdr10);
  EXPECT_FALSE(capabilities.av1);
}

TEST(VideoToolboxDecoder, HandsOut8BitPicturesAsDecodedAndMakesBgraOfEachOnceWhenAsked) {
  WatchedDecoder watched;
  // Halved for chroma this is 161x91, and a row in memory may be longer than the picture is wide,
  // which is why the samples below are found through the strides.
  EncodedStream stream(VideoFormat::H264, {322, 182});
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());
  const app::PicturePlanes planes = watched.decoder.copyLatestPlanes();
  ASSERT_EQ(planes.layout, app::PicturePlanes::Layout::I420);
  EXPECT_EQ(planes.size, QSize(322, 182));
  EXPECT_FALSE(planes.fullRange);
  const Ycc expected = toBt709(0xC03020);
  // Luma sample (50, 50) lies over chroma sample (25, 25), as 4:2:0 halves both directions. The
  // margin of 3 allows for lossy compression.
  EXPECT_NEAR(planes.planes[0][50 * planes.strides[0] + 50], expected.y, 3);
  EXPECT_NEAR(planes.planes[1][25 * planes.strides[1] + 25], expected.cb, 3);
  EXPECT_NEAR(planes.planes[2][25 * planes.strides[2] + 25], expected.cr, 3);
  // The decoder's own samples, not a copy of them.
  EXPECT_EQ(watched.decoder.copyLatestPlanes().planes[0], planes.planes[0]);

  const QImage first = watched.decoder.copyLatestPicture();
  EXPECT_TRUE(shows(first, 300, 170, 0xC03020));
  // constBits() reads the address without detaching. bits() on the returned image would copy the
  // shared pixels first and make the addresses differ even when nothing was converted again.
  EXPECT_EQ(watched.decoder.copyLatestPicture().constBits(), first.constBits()) << "converted again";
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x2060D0)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 300, 170, 0x2060D0));
  // `first` is still held while the next picture is converted, so that conversion must not reuse
  // its memory.
  EXPECT_TRUE(shows(first, 300, 170, 0xC03020)) << "an image given out was written over";

  // A stream of the HDR10 mark that is 8-bit after all is converted to BGRA as it is decoded.
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x20A040, /*keyframe=*/true), /*hdr10=*/true));
  ASSERT_TRUE(watched.settled());
  const app::PicturePlanes marked = watched.decoder.copyLatestPlanes();
  EXPECT_EQ(marked.layout, app::PicturePlanes::Layout::Bgra);
  EXPECT_TRUE(shows(marked.toImage(), 300, 170, 0x20A040));
}

/// One keyframe from x264, without loss, in a chroma layout that our own host never sends: the columns
/// left of `edge.x` in one colour, and on their right the rows above `edge.y` in another and the rows
/// below in a third.
Bytes keyframeOfFullerChroma(AVPixelFormat format, QPoint edge, const std::array<uint32_t, 3>& colours) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  const platform::AvContext context(avcodec_alloc_context3(codec));
  context->width = kSmall.width;
  context->height = kSmall.height;
  context->time_base = {1, 30};
  context->pix_fmt = format;
  context->log_level_offset = AV_LOG_TRACE;  // Its statistics say nothing here.
  // These options have to be set before avcodec_open2(), which reads them. "zerolatency" turns off
  // the lookahead and B-frames that would delay the packet, and a "qp" of 0 makes x264 lossless,
  // so the colour edges stay on their exact pixels.
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  av_opt_set(context->priv_data, "qp", "0", 0);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) throw std::runtime_error("x264 did not open");

  const platform::AvFrame frame(av_frame_alloc());
  frame->format = format;
  frame->width = kSmall.width;
  frame->height = kSmall.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no picture");
  // Both layouts keep chroma at full height and differ only in width, 160 columns for 4:2:2 and
  // 320 for 4:4:4. That is why the loop below runs over all the rows in each plane.
  const int chromaWidth = format == AV_PIX_FMT_YUV444P ? kSmall.width : kSmall.width / 2;
  for (int plane = 0; plane < 3; ++plane) {
    const int columns = plane == 0 ? kSmall.width : chromaWidth;
    for (int y = 0; y < kSmall.height; ++y) {
      for (int x = 0; x < columns; ++x) {
        // Takes a chroma column back to its luma column. In 4:2:2, column 80 becomes 80 * 320 /
        // 160 = 160, left of an edge at 161, and column 81 becomes 162, right of it. The pair 160
        // and 161 thus gets the left colour.
        const int column = x * kSmall.width / columns;
        const Ycc ycc = toBt709(colours[column < edge.x() ? 0 : y < edge.y() ? 1 : 2]);
        frame->data[plane][y * frame->linesize[plane] + x] = static_cast<uint8_t>(plane == 0   ? ycc.y
                                                                                  : plane == 1 ? ycc.cb
                                                                                               : ycc.cr);
      }
    }
  }
  const platform::AvPacket packet(av_packet_alloc());
  // The null frame tells the encoder that no more will come, so it hands out the packet at once
  // instead of asking for further input.
  if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
      avcodec_receive_packet(context.get(), packet.get()) < 0)
    throw std::runtime_error("x264 gave nothing");
  // The bytes are copied here, before the packet is freed on return. No global header is asked of
  // the encoder, so the parameter sets are in the packet itself and it can start a session alone.
  return {packet->data, packet->data + packet->size};
}

// Hosts of other platforms may send 4:2:2 or 4:4:4; the window draws 4:2:0 or BGRA.
TEST(VideoToolboxDecoder, ShowsPicturesOfFullerChromaWithAllTheirColour) {
  // Within a pair of columns, and a pair of rows, that would share their colour in 4:2:0.
  constexpr QPoint kEdge{161, 91};
  constexpr std::array<uint32_t, 3> kColours{0xC03020, 0x2060D0, 0x20A040};
  for (const AVPixelFormat format : {AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P}) {
    SCOPED_TRACE(av_get_pix_fmt_name(format));
    WatchedDecoder watched;
    EXPECT_TRUE(watched.decode(1, keyframeOfFullerChroma(format, kEdge, kColours)));
    ASSERT_TRUE(watched.settled());
    const QImage picture = watched.decoder.copyLatestPicture();
    EXPECT_TRUE(shows(picture, 20, 90, kColours[0]));
    // Rows 90 and 91 would share chroma row 45 in 4:2:0. Seeing two clean colours on them shows
    // that the vertical chroma detail was kept.
    EXPECT_TRUE(shows(picture, 300, kEdge.y() - 1, kColours[1]));
    EXPECT_TRUE(shows(picture, 300, kEdge.y(), kColours[2]));
    // Columns 160 and 161 have a chroma sample each only in 4:4:4. In 4:2:2 they share one, so no
    // sharp edge can be expected there.
    if (format == AV_PIX_FMT_YUV444P) {
      EXPECT_TRUE(shows(picture, kEdge.x() - 1, 60, kColours[0]));
      EXPECT_TRUE(shows(picture, kEdge.x(), 60, kColours[1]));
    }
    EXPECT_THAT(watched.results(), Each(Field(&transport::DecodeFrameResult::succeeded, true)));
    EXPECT_THAT(watched.notices(), IsEmpty());
  }
}

TEST(VideoToolboxDecoder, NeedsCompleteParameterSetsAfterAReset) {
  WatchedDecoder watched;
  EncodedStream stream(VideoFormat::H264, kSmall);
  // A bare start code with nothing behind it: refused, and the stream that follows still starts
  // normally.
  EXPECT_FALSE(watched.decode(1, {0, 0, 1}));
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());
  watched.decoder.reset();
  watched.decoder.reset();
  // The last picture stays until the next session's first one, or until a connect clears it.
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 10, 10, 0xC03020));
  // This frame builds on the previous one and carries no parameter sets, so after the reset it is
  // refused rather than queued.
  EXPECT_FALSE(watched.decode(1, stream.encodeColour(0x20A040)));
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x2060D0, /*keyframe=*/true)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 10, 10, 0x2060D0));
  watched.decoder.clearLatestPicture();
  EXPECT_TRUE(watched.decoder.copyLatestPicture().isNull());
  EXPECT_THAT(watched.notices(), IsEmpty());
}

TEST(VideoToolboxDecoder, EveryAcceptedFrameCompletesOnceAcrossConcurrentResets) {
  WatchedDecoder watched;
  EncodedStream stream(VideoFormat::H264, kSmall);
  // Encoded beforehand, so that the loop below does little but decode and meets the resets as
  // often as possible. Each is a keyframe, since a reset may come before any of them.
  std::vector<Bytes> keyframes;
  for (int i = 0; i < 40; ++i)
    keyframes.push_back(stream.encodeColour(0x102030 * (i % 7 + 1), /*keyframe=*/true));

  std::atomic<bool> decoding = true;
  std::jthread resetter([&] {
    while (decoding) {
      watched.decoder.reset();
      watched.decoder.invalidateSessionForLifecycle("wake");
      std::this_thread::yield();
    }
  });
  int accepted = 0;
  for (int round = 0; round < 5; ++round) {
    // 5 rounds of 40 offer 200 frames. How many are accepted depends on how the threads
    // interleave, so they are counted rather than assumed.
    for (const Bytes& keyframe : keyframes) accepted += watched.decode(1, keyframe) ? 1 : 0;
  }
  decoding = false;
  resetter.join();
  // Without this the test would also pass if every frame were refused.
  EXPECT_GT(accepted, 0);
  EXPECT_TRUE(watched.settled());
  // A last reset before the final count, so that a completion it gave a second time would show up
  // as one too many.
  watched.decoder.reset();
  EXPECT_EQ(watched.completed(), accepted);
}

TEST(VideoToolboxDecoder, ADamagedSliceAsksForAKeyframeAndTheNextOneRecovers) {
  WatchedDecoder watched;
  EncodedStream stream(VideoFormat::H264, kSmall);
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());

  platform::Picture moving = stream.picture();
  // A texture, since a flat colour would shrink to a few bytes and leave little slice data to
  // damage. Luma stays within 16 to 215: at x = 30, y = 10 it is 240 % 200 + 16 = 56.
  fillPicture(moving, [](int plane, int x, int y) { return plane == 0 ? (x * 7 + y * 3) % 200 + 16 : 128; });
  Bytes damaged = stream.encode(moving);
  ASSERT_GT(damaged.size(), 200u);
  // The slices lose their second half, as when a fragment is lost and patched with zeros.
  std::fill(damaged.begin() + static_cast<ptrdiff_t>(damaged.size() / 2), damaged.end(), 0);
  // The return value is left unchecked: what counts is the notice and the failed completion below.
  watched.decode(1, damaged);
  ASSERT_TRUE(test::eventually([&] { return !watched.notices().empty(); }));
  EXPECT_THAT(watched.notices(), ElementsAre(AnyOf(HasSubstr("err=-12909"), HasSubstr("err=-17694"))));
  ASSERT_TRUE(watched.settled());
  EXPECT_THAT(watched.results().back().succeeded, false);

  // The transport answers the notice with a keyframe request.
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x2060D0, /*keyframe=*/true)));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(watched.results().back().succeeded);
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 100, 100, 0x2060D0));
}

TEST(VideoToolboxDecoder, RebuildsAnH264StreamMarkedHdr10AsAn8BitSession) {
  WatchedDecoder watched;
  EncodedStream stream(VideoFormat::H264, kSmall);
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020), /*hdr10=*/true));
  ASSERT_TRUE(watched.settled());
  watched.decoder.invalidateSessionForLifecycle("logind PrepareForSleep(false)");
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x2060D0, true), true));
  ASSERT_TRUE(watched.settled());
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 100, 100, 0x2060D0));
  // The second "ready" line comes before the lifecycle line, so the session is rebuilt by the
  // invalidation itself, from parameter sets already known. The keyframe after it adds no third
  // one.
  EXPECT_THAT(
      watched.log(),
      ElementsAre(
          "libavcodec H.264 ready (320x180, yuv420p)", "libavcodec H.264 ready (320x180, yuv420p)",
          "Lifecycle libavcodec reset (logind PrepareForSleep(false), rebuilt=true) -> requesting IDR"));
  EXPECT_THAT(watched.notices(), ElementsAre("logind PrepareForSleep(false)"));
}

TEST(VideoToolboxDecoder, AWakeBeforeAnyStreamDoesNothing) {
  WatchedDecoder watched;
  watched.decoder.invalidateSessionForLifecycle("logind PrepareForSleep(false)");
  EXPECT_THAT(watched.log(), IsEmpty());
  EXPECT_THAT(watched.notices(), IsEmpty());
}

TEST(VideoToolboxDecoder, LetsTheOwnerRestartTheSessionFromAPicturesCallback) {
  WatchedDecoder watched;
  std::atomic<bool> restarted = false;
  watched.decoder.onFrameAvailable = [&](int, int) {
    // Runs inside the decoder's own callback, so the invalidation must not wait for that callback
    // to return. The flag is set before the call, which keeps a later picture from restarting the
    // session again.
    if (!restarted.exchange(true)) watched.decoder.invalidateSessionForLifecycle("wake");
  };
  EncodedStream stream(VideoFormat::H264, kSmall);
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0xC03020)));
  ASSERT_TRUE(watched.settled());
  // A keyframe, as the restarted session has no earlier picture to build on.
  EXPECT_TRUE(watched.decode(1, stream.encodeColour(0x2060D0, /*keyframe=*/true)));
  ASSERT_TRUE(watched.settled());
  EXPECT_THAT(watched.notices(), ElementsAre("wake"));
  EXPECT_TRUE(shows(watched.decoder.copyLatestPicture(), 100, 100, 0x2060D0));
}

}  // namespace
}  // namespace quorvane::engine
