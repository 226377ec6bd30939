#include "sound/RecordingLayer.h"

#include <fftw3.h>

#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::uint32_t MaxRate = 384000;
}

RecordingLayer::RecordingLayer(std::unique_ptr<CaptureBackend> backend, const SoundClock& clock)
    : backend_(std::move(backend)), clock_(clock) {}

RecordingLayer::~RecordingLayer() {
  if (started_) Free();
}

std::uint32_t RecordingLayer::GetVersion() {
  error_ = SoundOk;
  return SoundLayerVersion;
}

bool RecordingLayer::Init(int device, std::uint32_t freq) {
  if (started_) return fail(SoundErrorAlready);
  if (device != -1) return fail(SoundErrorDevice);
  if (freq == 0) return fail(SoundErrorParam);

  in_ = fftwf_alloc_real(SoundFftSize);
  out_ = fftwf_alloc_complex(SoundFftBins + 1);
  if (in_ && out_) plan_ = fftwf_plan_dft_r2c_1d(SoundFftSize, in_, out_, FFTW_ESTIMATE);
  if (!plan_) {
    started_ = true;
    Free();
    return fail(SoundErrorMemory);
  }
  started_ = true;
  error_ = SoundOk;
  return true;
}

int RecordingLayer::ErrorGetCode() { return error_; }

bool RecordingLayer::RecordInit(int device) {
  if (!started_) return fail(SoundErrorInit);
  if (recordOpen_) return fail(SoundErrorAlready);
  if (device != -1) return fail(SoundErrorDevice);
  // The device counts as open even when the server is away: the back-end keeps trying.
  recordOpen_ = true;
  const int code = backend_->open();
  error_ = code;
  return code == SoundOk;
}

std::uint32_t RecordingLayer::RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags) {
  if (!recordOpen_) {
    fail(SoundErrorInit);
    return 0;
  }
  if (handle_) {
    fail(SoundErrorAlready);
    return 0;
  }
  if (freq == 0 || freq > MaxRate || chans != 1 || flags != 0) {
    fail(SoundErrorFormat);
    return 0;
  }
  ring_.reset(&clock_, freq);
  const int code = backend_->start(freq, ring_);
  if (code != SoundOk) {
    fail(code);
    return 0;
  }
  // A fresh handle for every recording, so a stale one never reads a later recording.
  if (++lastHandle_ == 0) ++lastHandle_;
  handle_ = lastHandle_;
  error_ = SoundOk;
  return handle_;
}

std::int32_t RecordingLayer::ChannelGetData(std::uint32_t handle, void* buffer, std::uint32_t length) {
  if (handle == 0 || handle != handle_) {
    fail(SoundErrorHandle);
    return -1;
  }
  if (length != SoundDataFft4096) {
    fail(SoundErrorRequest);
    return -1;
  }
  // The samples go into the FFT as they are (-32768..32767); the full scale is folded into the
  // magnitudes' scale below.
  ring_.copyLatest(in_, SoundFftSize);
  fftwf_execute(plan_);
  // The periodic Hann window applied to the spectrum: 0.5 - 0.5 cos(2 pi i / N) turns each bin into
  // X[k]/2 - (X[k-1] + X[k+1])/4, with X[-1] = conj(X[1]) for a real input. Here Y = 2 X[k] -
  // (X[k-1] + X[k+1]) = 4 times that; the magnitude |X_w| / (N/2) over the 16-bit full scale is then
  // |Y| / (4 * 2048 * 32768) = |Y| / 2^28, a power of two, so the scaling rounds nothing. A
  // bin-centred full-scale sine reads 0.5 through the window's coherent gain of one half.
  static_assert(SoundFftSize == 4096 && SoundFftBins == 2048);
  constexpr float Scale = 1.0f / 268435456.0f;  // 2^-28
  const float* __restrict x = &out_[0][0];      // X[0..2048], re and im interleaved
  float* __restrict m = static_cast<float*>(buffer);
  auto bin = [x](int k) {
    const float re = 2.0f * x[2 * k] - (x[2 * k - 2] + x[2 * k + 2]);
    const float im = 2.0f * x[2 * k + 1] - (x[2 * k - 1] + x[2 * k + 3]);
    return std::sqrt(re * re + im * im) * Scale;
  };
  {  // bin 0: its left neighbour is conj(X[1])
    const float re = 2.0f * x[0] - (x[2] + x[2]);
    const float im = 2.0f * x[1] - (x[3] - x[3]);
    m[0] = std::sqrt(re * re + im * im) * Scale;
  }
  int k = 1;
#if defined(__SSE2__)
  // Four bins at a time. The library sqrtf would be called for errno's sake, one bin at a time;
  // sqrtps rounds the same.
  const __m128 scale = _mm_set1_ps(Scale);
  for (; k + 4 <= SoundFftBins; k += 4) {
    const float* p = x + 2 * k;
    const __m128 before = _mm_loadu_ps(p - 2);                                 // X[k-1] X[k]
    const __m128 lo = _mm_loadu_ps(p);                                         // X[k]   X[k+1]
    const __m128 mid = _mm_loadu_ps(p + 2);                                    // X[k+1] X[k+2]
    const __m128 hi = _mm_loadu_ps(p + 4);                                     // X[k+2] X[k+3]
    const __m128 after = _mm_loadu_ps(p + 6);                                  // X[k+3] X[k+4]
    const __m128 a = _mm_sub_ps(_mm_add_ps(lo, lo), _mm_add_ps(before, mid));  // Y[k]   Y[k+1]
    const __m128 b = _mm_sub_ps(_mm_add_ps(hi, hi), _mm_add_ps(mid, after));   // Y[k+2] Y[k+3]
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
    _mm_storeu_ps(m + k, _mm_mul_ps(_mm_sqrt_ps(power), scale));
  }
#endif
  for (; k < SoundFftBins; ++k) m[k] = bin(k);
  error_ = SoundOk;
  return static_cast<std::int32_t>(SoundFftBins * sizeof(float));
}

bool RecordingLayer::Free() {
  if (!started_) return fail(SoundErrorInit);
  if (recordOpen_) backend_->close();
  recordOpen_ = false;
  handle_ = 0;
  if (plan_) fftwf_destroy_plan(plan_);
  plan_ = nullptr;
  fftwf_free(in_);
  fftwf_free(out_);
  in_ = nullptr;
  out_ = nullptr;
  started_ = false;
  error_ = SoundOk;
  return true;
}
