/*
 * Defines the panel's shared state and a reset that zeroes all of it.
 */
#include "PanelState.h"

#include <cstdint>
#include <cstring>

TSettings Settings;
std::uint8_t Mode;
std::uint32_t RecordHandle;

void ResetPanelState() {
  std::memset(&Settings, 0, sizeof Settings);
  Mode = 0;
  RecordHandle = 0;
}
