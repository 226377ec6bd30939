#pragma once
#include <cstdint>
#include "sound/SampleRing.h"

// Where the recording layer's samples come from. Production: the default source of the
// PulseAudio (or PipeWire-Pulse) server. Tests: generated signals.
class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  // Opens the default recording device. Returns SoundOk, or SoundErrorServer / SoundErrorNoDevice
  // when it cannot be had now; a back-end that can keeps trying in the background.
  virtual int open() = 0;
  // Starts delivering `rate` Hz mono 16-bit samples into `ring`, from the back-end's own thread,
  // each batch as it arrives: the ring times the samples by when they were written. Returns
  // SoundOk or an error code. While the device is away the back-end leaves silence.
  virtual int start(std::uint32_t rate, SampleRing& ring) = 0;
  // Stops: nothing is written into the ring after it returns.
  virtual void close() = 0;
};
