/*
 * Keeps the process's single sound layer in a function-local static, made on first use unless a
 * test has put one in place.
 */
#include "sound/SoundLayer.h"

#include <utility>

#include "sound/PulseCapture.h"
#include "sound/RecordingLayer.h"

namespace {
std::unique_ptr<SoundLayer>& current() {
  static std::unique_ptr<SoundLayer> layer;
  return layer;
}
}  // namespace

SoundLayer& Sound() {
  std::unique_ptr<SoundLayer>& layer = current();
  if (!layer) layer = std::make_unique<RecordingLayer>(std::make_unique<PulseCapture>());
  return *layer;
}

void SetSoundLayer(std::unique_ptr<SoundLayer> layer) { current() = std::move(layer); }
