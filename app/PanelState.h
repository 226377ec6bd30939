#pragma once
#include <cstdint>

#include "CommonTypes.h"

// The panel's state: one of each, in static storage, zero at start.
extern TSettings Settings;
extern std::uint8_t Mode;
extern std::uint32_t RecordHandle;

// Tests only: back to the zero state of program start.
void ResetPanelState();
