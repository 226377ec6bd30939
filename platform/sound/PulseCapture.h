#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "sound/CaptureBackend.h"

struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_server_info;
struct timeval;

// Records the sound server's default source through libpulse (PulseAudio, or PipeWire's Pulse
// server) on libpulse's own mainloop thread. Asks for fragments of about 10 ms: the server's
// default hands the data over in chunks of seconds. When the server goes away it leaves silence
// in the ring and reconnects every half second; recording resumes when the server is back.
class PulseCapture final : public CaptureBackend {
 public:
  PulseCapture() = default;
  ~PulseCapture() override;
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  int open() override;
  int start(std::uint32_t rate, SampleRing& ring) override;
  void close() override;

  // The fragment size, in bytes, that the server granted the recording; 0 before it first records.
  std::uint32_t grantedFragmentBytes() const { return fragment_.load(); }
  // True while the recording stream is connected.
  bool recording() const { return recording_.load(); }

 private:
  enum { Pending = -1 };

  pa_mainloop_api* api() const;
  void connect();
  void makeStream();
  void dropStream();
  void dropContext();
  void lost();
  void scheduleRetry();
  void settle(int code);

  static void onContextState(pa_context* c, void* self);
  static void onServerInfo(pa_context* c, const pa_server_info* info, void* self);
  static void onStreamState(pa_stream* s, void* self);
  static void onRead(pa_stream* s, std::size_t bytes, void* self);
  static void onRetry(pa_mainloop_api* a, pa_time_event* e, const timeval* tv, void* self);
  static void onOpenTimeout(pa_mainloop_api* a, pa_time_event* e, const timeval* tv, void* self);

  pa_threaded_mainloop* ml_ = nullptr;
  pa_context* ctx_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* retry_ = nullptr;
  SampleRing* ring_ = nullptr;
  std::uint32_t rate_ = 0;
  int outcome_ = Pending;
  std::atomic<std::uint32_t> fragment_{0};
  std::atomic<bool> recording_{false};
};
