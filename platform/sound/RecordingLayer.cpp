#include "RecordingLayer.h"

#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::uint32_t MaxRate = 384000;
}

RecordingLayer::RecordingLayer(std::unique_ptr<CaptureBackend> backend) : backend_(std::move(backend)) {}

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

  samples_ = static_cast<std::int16_t*>(fftwf_malloc(sizeof(std::int16_t) * SoundFftSize));
  window_ = static_cast<float*>(fftwf_malloc(sizeof(float) * SoundFftSize));
  in_ = fftwf_alloc_real(SoundFftSize);
  out_ = fftwf_alloc_complex(SoundFftBins + 1);
  if (samples_ && window_ && in_ && out_)
    plan_ = fftwf_plan_dft_r2c_1d(SoundFftSize, in_, out_, FFTW_ESTIMATE);
  if (!plan_) {
    started_ = true;
    Free();
    return fail(SoundErrorMemory);
  }
  // Periodic Hann window, with the 16-bit full scale folded in (1/32768 is exact in binary).
  for (int i = 0; i < SoundFftSize; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / SoundFftSize);
    window_[i] = static_cast<float>(w / 32768.0);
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
  ring_.reset();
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
  ring_.copyLatest(samples_, SoundFftSize);
  {
    const std::int16_t* __restrict s = samples_;
    const float* __restrict w = window_;
    float* __restrict in = in_;
#if defined(__SSE2__)
    // Eight samples at a time; the compiler leaves this loop scalar.
    for (int i = 0; i < SoundFftSize; i += 8) {
      const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);  // sign-extended
      const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
      _mm_store_ps(in + i, _mm_mul_ps(_mm_cvtepi32_ps(lo), _mm_load_ps(w + i)));
      _mm_store_ps(in + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), _mm_load_ps(w + i + 4)));
    }
#else
    for (int i = 0; i < SoundFftSize; ++i) in[i] = static_cast<float>(s[i]) * w[i];
#endif
  }
  fftwf_execute(plan_);
  // |X[k]| / (N/2): the scale on which a bin-centred full-scale sine reads 0.5 through the
  // window's coherent gain of one half.
  constexpr float Scale = 1.0f / SoundFftBins;
  const float* __restrict x = &out_[0][0];
  float* __restrict m = static_cast<float*>(buffer);
  int k = 0;
#if defined(__SSE2__)
  // Four bins at a time. The library sqrtf would be called for errno's sake, one bin at a time;
  // sqrtps rounds the same.
  const __m128 scale = _mm_set1_ps(Scale);
  for (; k + 4 <= SoundFftBins; k += 4) {
    const __m128 a = _mm_load_ps(x + 2 * k);      // re0 im0 re1 im1
    const __m128 b = _mm_load_ps(x + 2 * k + 4);  // re2 im2 re3 im3
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 power = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
    _mm_storeu_ps(m + k, _mm_mul_ps(_mm_sqrt_ps(power), scale));
  }
#else
  for (; k < SoundFftBins; ++k) {
    const float re = x[2 * k], im = x[2 * k + 1];
    m[k] = std::sqrt(re * re + im * im) * Scale;
  }
#endif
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
  fftwf_free(samples_);
  fftwf_free(window_);
  fftwf_free(in_);
  fftwf_free(out_);
  samples_ = nullptr;
  window_ = nullptr;
  in_ = nullptr;
  out_ = nullptr;
  started_ = false;
  error_ = SoundOk;
  return true;
}
