#pragma once

#include "host/session/audio_sender.h"
#include "host/session/frame_sender.h"
#include "host/session/session_context.h"

namespace quorvane::host {

/// The part of a session that the capture and encoder threads use. They share in owning it, so the
/// session can end without waiting for them.
struct SessionMedia {
  SessionMedia(const HostMachine& machine, Carryover& carryover, const wire::Key& hostPrivateKey)
      : channel(machine.sink, hostPrivateKey),
        video({.channel = channel,
               .rate = machine.rate,
               .clock = machine.clock,
               .nextFrameId = carryover.nextFrameId,
               .requestKeyframe = [&pipeline = machine.pipeline] { pipeline.requestKeyframe(); },
               .log = machine.log}),
        audio(channel, carryover.audioMuted) {}

  ViewerChannel channel;
  FrameSender video;
  AudioSender audio;
};

}  // namespace quorvane::host
