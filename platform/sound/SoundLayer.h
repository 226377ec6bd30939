#pragma once
#include <cstdint>
#include <memory>

// The sound layer: the calls the panel makes of a sound library, and nothing more. The panel
// starts it, starts a recording of the default recording device, pulls spectra of the latest
// recorded sound through the recording's handle, and frees it at closing. All calls come from
// the user-interface thread; the recording itself runs on a thread of the layer.

// Version of the interface the panel was written against: 2.4 in the high 16 bits.
constexpr std::uint32_t SoundLayerVersion = 0x02040000;

// ChannelGetData request: a 4096-sample FFT, 2048 magnitudes (single-precision floats).
constexpr std::uint32_t SoundDataFft4096 = 0x80000004;
constexpr int SoundFftSize = 4096;
constexpr int SoundFftBins = SoundFftSize / 2;

// ErrorGetCode values. Each call sets the code; a call that succeeds sets SoundOk.
enum SoundError : int {
  SoundOk = 0,
  SoundErrorServer = 1,    // the sound server cannot be reached (the layer keeps trying)
  SoundErrorNoDevice = 2,  // the server has no default recording device
  SoundErrorAlready = 3,   // already done: Init, RecordInit or RecordStart called twice
  SoundErrorInit = 4,      // not started: Init (for RecordInit) or RecordInit (for RecordStart) first
  SoundErrorDevice = 5,    // a device other than the default (-1) was asked for
  SoundErrorFormat = 6,    // a recording format other than mono 16-bit without a callback
  SoundErrorHandle = 7,    // not the handle of the running recording
  SoundErrorRequest = 8,   // a data request other than SoundDataFft4096
  SoundErrorMemory = 9,    // the layer's buffers or FFT plan could not be made
  SoundErrorParam = 10,    // a frequency of 0
};

class SoundLayer {
 public:
  virtual ~SoundLayer() = default;

  // The layer's version; the high 16 bits name the interface (0x0204).
  virtual std::uint32_t GetVersion() = 0;
  // Starts the layer with output device `device` (-1: the default) at `freq` Hz. The layer plays
  // nothing: this only makes its buffers and its FFT plan. False on failure, see ErrorGetCode.
  virtual bool Init(int device, std::uint32_t freq) = 0;
  // The error code of the last call (SoundError).
  virtual int ErrorGetCode() = 0;
  // Opens recording device `device` (-1: the default source of the sound server). Needs Init.
  // False when the server cannot be reached now (SoundErrorServer) or has no recording device
  // (SoundErrorNoDevice); the layer then keeps trying in the background.
  virtual bool RecordInit(int device) = 0;
  // Starts recording at `freq` Hz, `chans` channels (1), 16-bit (`flags` 0), without a callback.
  // Returns the recording's handle, non-zero; 0 on failure. When the server is unreachable the
  // recording begins as soon as it comes (back); until then it records silence.
  virtual std::uint32_t RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags) = 0;
  // `length` SoundDataFft4096: writes the magnitudes |X[k]|/2048 of a periodic-Hann-windowed
  // 4096-point FFT of the latest 4096 sample times (floats in -1..1; samples not yet recorded,
  // and time in which a stalled recording delivered nothing, count as silence) into
  // buffer[0..2047] and nothing beyond. A full-scale sine centred on a
  // bin gives 0.5 there; full-scale DC gives 1.0 in bin 0. Returns the bytes written, or -1
  // with nothing written (unknown handle, other request). Allocates nothing.
  virtual std::int32_t ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length) = 0;
  // Stops recording and frees what Init made. False when the layer was not started.
  virtual bool Free() = 0;
};

// The process's sound layer: the recording layer over PulseAudio unless one was put in place.
SoundLayer& Sound();
// Puts `layer` in place as the process's sound layer (tests); nullptr: the production layer
// again on next use.
void SetSoundLayer(std::unique_ptr<SoundLayer> layer);
