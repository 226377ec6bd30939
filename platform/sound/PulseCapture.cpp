/*
 * Records the sound server's default source on libpulse's threaded mainloop. open starts the
 * mainloop thread, creates a context and waits under the lock until settle records a result: from
 * the server-info query, a failure, or the three-second timer. start stores the rate and ring; the
 * stream is made then if the context is already ready, otherwise by onContextState once it is.
 * Every failure goes through lost, which fills the ring with silence and arms a single retry
 * timer; onRetry rebuilds either the stream alone or the whole context.
 */
#include "sound/PulseCapture.h"

#include <pulse/pulseaudio.h>
#include <sys/time.h>

#include "sound/SoundLayer.h"

namespace {
constexpr pa_usec_t FragmentTime = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t RetryDelay = 500 * PA_USEC_PER_MSEC;
// A local server answers within milliseconds; this only bounds a server that hangs.
constexpr pa_usec_t OpenTimeout = 3 * PA_USEC_PER_SEC;

// time_new takes an absolute time, so the delay is added to the current time of day.
timeval after(pa_usec_t usec) {
  timeval tv;
  pa_gettimeofday(&tv);
  pa_timeval_add(&tv, usec);
  return tv;
}
}  // namespace

PulseCapture::~PulseCapture() { close(); }

pa_mainloop_api* PulseCapture::api() const { return pa_threaded_mainloop_get_api(ml_); }

int PulseCapture::open() {
  // A non-null mainloop marks an open that close has not yet undone.
  if (ml_) return SoundErrorAlready;
  ml_ = pa_threaded_mainloop_new();
  if (!ml_) return SoundErrorMemory;
  pa_threaded_mainloop_set_name(ml_, "velmora-sound");
  if (pa_threaded_mainloop_start(ml_) < 0) {
    pa_threaded_mainloop_free(ml_);
    ml_ = nullptr;
    return SoundErrorMemory;
  }
  pa_threaded_mainloop_lock(ml_);
  // Reset so that the first settle of this open is the one returned; later ones are ignored.
  outcome_ = Pending;
  const timeval tv = after(OpenTimeout);
  // Armed before connecting, so a server that never answers still ends the wait below.
  pa_time_event* timeout = api()->time_new(api(), &tv, &PulseCapture::onOpenTimeout, this);
  connect();
  while (outcome_ == Pending) pa_threaded_mainloop_wait(ml_);
  // Freed whether or not it fired, so it cannot fire after open returns.
  api()->time_free(timeout);
  // SoundErrorServer here still leaves a retry scheduled by lost, so recording can begin later
  // without another open.
  const int code = outcome_;
  pa_threaded_mainloop_unlock(ml_);
  return code;
}

int PulseCapture::start(std::uint32_t rate, SampleRing& ring) {
  if (!ml_) return SoundErrorInit;
  pa_threaded_mainloop_lock(ml_);
  rate_ = rate;
  ring_ = &ring;
  // When the context is not ready yet, onContextState makes the stream later because ring_ is now
  // set.
  if (ctx_ && pa_context_get_state(ctx_) == PA_CONTEXT_READY && !stream_) makeStream();
  pa_threaded_mainloop_unlock(ml_);
  return SoundOk;
}

void PulseCapture::close() {
  if (!ml_) return;
  pa_threaded_mainloop_lock(ml_);
  // The retry timer goes first so that onRetry cannot reconnect. The lock is released before
  // stopping, since the mainloop may not be stopped while holding it.
  if (retry_) api()->time_free(retry_);
  retry_ = nullptr;
  dropContext();
  ring_ = nullptr;
  pa_threaded_mainloop_unlock(ml_);
  pa_threaded_mainloop_stop(ml_);
  pa_threaded_mainloop_free(ml_);
  ml_ = nullptr;
  recording_ = false;
}

// Everything below runs on the mainloop thread, or with its lock held.

void PulseCapture::connect() {
  ctx_ = pa_context_new(api(), "Velmora");
  if (!ctx_) {
    lost();
    return;
  }
  pa_context_set_state_callback(ctx_, &PulseCapture::onContextState, this);
  // No autospawn: a panel must not start a sound server of its own.
  if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lost();
}

void PulseCapture::makeStream() {
  const pa_sample_spec format{PA_SAMPLE_S16NE, rate_, 1};
  stream_ = pa_stream_new(ctx_, "Velmora recording", &format, nullptr);
  if (!stream_) {
    lost();
    return;
  }
  pa_stream_set_state_callback(stream_, &PulseCapture::onStreamState, this);
  pa_stream_set_read_callback(stream_, &PulseCapture::onRead, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  // Only fragsize is chosen; -1 leaves each other field to the server. At 48000 Hz, 10 ms of mono
  // 16-bit samples is 480 samples, or 960 bytes.
  attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(FragmentTime, &format));
  // No device name: the server's default source, followed when the user changes it.
  if (pa_stream_connect_record(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) lost();
}

void PulseCapture::dropStream() {
  if (!stream_) return;
  // Callbacks are cleared first, so the state changes caused by disconnecting do not re-enter
  // lost.
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  if (pa_stream_get_state(stream_) == PA_STREAM_READY || pa_stream_get_state(stream_) == PA_STREAM_CREATING)
    pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  recording_ = false;
}

void PulseCapture::dropContext() {
  dropStream();
  if (!ctx_) return;
  pa_context_set_state_callback(ctx_, nullptr, nullptr);
  pa_context_disconnect(ctx_);
  pa_context_unref(ctx_);
  ctx_ = nullptr;
}

// The server, the source or our stream went away: the panel hears silence until the retry
// brings recording back.
void PulseCapture::lost() {
  recording_ = false;
  // A full ring of zeros, so the spectrum reads silence at once.
  if (ring_) ring_->writeSilence(SampleRing::Capacity);
  settle(SoundErrorServer);
  scheduleRetry();
}

void PulseCapture::scheduleRetry() {
  // At most one retry is pending; repeated losses share it.
  if (retry_) return;
  const timeval tv = after(RetryDelay);
  retry_ = api()->time_new(api(), &tv, &PulseCapture::onRetry, this);
}

void PulseCapture::settle(int code) {
  if (outcome_ != Pending) return;
  outcome_ = code;
  pa_threaded_mainloop_signal(ml_, 0);
}

void PulseCapture::onContextState(pa_context* c, void* self) {
  auto* p = static_cast<PulseCapture*>(self);
  switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
      // Server info is only asked for while open waits; a context rebuilt by a retry goes straight
      // to the stream.
      if (p->outcome_ == Pending) {
        if (pa_operation* op = pa_context_get_server_info(c, &PulseCapture::onServerInfo, p))
          pa_operation_unref(op);
        else
          p->settle(SoundErrorServer);
      }
      if (p->ring_ && !p->stream_) p->makeStream();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: p->lost(); break;
    default: break;
  }
}

void PulseCapture::onServerInfo(pa_context*, const pa_server_info* info, void* self) {
  auto* p = static_cast<PulseCapture*>(self);
  if (!info) {
    p->settle(SoundErrorServer);
    return;
  }
  // A missing or empty default source name gives SoundErrorNoDevice.
  const bool source = info->default_source_name && *info->default_source_name;
  p->settle(source ? SoundOk : SoundErrorNoDevice);
}

void PulseCapture::onStreamState(pa_stream* s, void* self) {
  auto* p = static_cast<PulseCapture*>(self);
  switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
      if (const pa_buffer_attr* a = pa_stream_get_buffer_attr(s)) p->fragment_ = a->fragsize;
      p->recording_ = true;
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: p->lost(); break;
    default: break;
  }
}

void PulseCapture::onRead(pa_stream* s, std::size_t, void* self) {
  auto* p = static_cast<PulseCapture*>(self);
  // Drains every readable fragment, pairing each peek with a drop.
  while (pa_stream_readable_size(s) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
    // For example, 960 bytes make 480 samples.
    const std::size_t count = bytes / sizeof(std::int16_t);
    if (p->ring_) {
      if (data)
        p->ring_->write(static_cast<const std::int16_t*>(data), count);
      else  // a hole in the stream
        p->ring_->writeSilence(count);
    }
    pa_stream_drop(s);
  }
}

void PulseCapture::onRetry(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* self) {
  auto* p = static_cast<PulseCapture*>(self);
  // The timer fires only once: it is freed and cleared first so that a loss during the rebuild
  // below can arm a new one.
  a->time_free(e);
  p->retry_ = nullptr;
  if (p->ctx_ && pa_context_get_state(p->ctx_) == PA_CONTEXT_READY) {
    // Only the stream failed (its source vanished, say): a new one on the default source.
    p->dropStream();
    if (p->ring_) p->makeStream();
    return;
  }
  // The context itself failed or is not ready, so the context is rebuilt and reconnected.
  p->dropContext();
  p->connect();
}

void PulseCapture::onOpenTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  static_cast<PulseCapture*>(self)->settle(SoundErrorServer);
}
