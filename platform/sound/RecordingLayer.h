#pragma once
#include <cstdint>
#include <memory>

#include "sound/CaptureBackend.h"
#include "sound/SampleRing.h"
#include "sound/SoundLayer.h"

// FFTW stays out of the layer's users: its plan is only a pointer here.
struct fftwf_plan_s;

// The sound layer of the panel: a recording from a capture back-end into a ring buffer, and the
// 4096-point spectrum of its latest samples on request (FFTW, single precision, plan made once
// at Init). `clock` times the samples: a recording that stalls fades to silence within one
// window (see SampleRing); tests pass a clock they set.
class RecordingLayer final : public SoundLayer {
 public:
  explicit RecordingLayer(std::unique_ptr<CaptureBackend> backend, const SoundClock& clock = SoundClock::steady());
  ~RecordingLayer() override;
  RecordingLayer(const RecordingLayer&) = delete;
  RecordingLayer& operator=(const RecordingLayer&) = delete;

  std::uint32_t GetVersion() override;
  bool Init(int device, std::uint32_t freq) override;
  int ErrorGetCode() override;
  bool RecordInit(int device) override;
  std::uint32_t RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags) override;
  std::int32_t ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length) override;
  bool Free() override;

 private:
  bool fail(int code) {
    error_ = code;
    return false;
  }

  std::unique_ptr<CaptureBackend> backend_;
  int error_ = SoundOk;
  bool started_ = false;
  bool recordOpen_ = false;
  std::uint32_t handle_ = 0;
  std::uint32_t lastHandle_ = 0;

  SampleRing ring_;
  // The spectrum's working storage, all made at Init so that a request allocates nothing.
  float* in_ = nullptr;
  float (*out_)[2] = nullptr;     // fftwf_complex
  fftwf_plan_s* plan_ = nullptr;  // fftwf_plan
  const SoundClock& clock_;
};
