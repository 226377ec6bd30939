#pragma once
#include <cstdint>

#include "controls/SpinEdit.h"

// A whole-number editor's value as the signed 32-bit number the settings fields are cut from.
inline std::int32_t wholeValue(const SpinEdit* e) { return static_cast<std::int32_t>(e->value()); }
