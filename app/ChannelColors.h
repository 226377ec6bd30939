#pragma once
#include <cstdint>

#include "controls/ColorTrackBar.h"
#include "controls/Colors.h"

// How the panel colours each of the lamp's four channels, wherever a channel has controls: the
// manual sliders, the colour-music level bars, their digit displays and the background editors.
struct ChannelColors {
  TColor pure;      // the channel's full colour: a digit display's tint, a background editor's field
  TColor arrow;     // a working slider's arrow (green's is darker than its full colour)
  TColor barStart;  // where a working slider's bar starts
};

inline constexpr ChannelColors RedChannel{clRed, clRed, clMaroon};
inline constexpr ChannelColors GreenChannel{clLime, clGreen, clGreen};
inline constexpr ChannelColors YellowChannel{clYellow, clYellow, clDarkOlive};
inline constexpr ChannelColors BlueChannel{clBlue, clBlue, clNavy};
// A channel's controls while their group is off: button face throughout.
inline constexpr ChannelColors IdleChannel{clBtnFace, clBtnFace, clBtnFace};

// Where a channel's digit-display gradient ends at brightness p (0..255): its full colour at
// that intensity.
constexpr TColor ChannelAt(const ChannelColors& c, int p) {
  const TColor v = static_cast<std::uint8_t>(p);
  return (v | v << 8 | v << 16) & c.pure;
}

inline void ColourChannelBar(ColorTrackBar* bar, const ChannelColors& c) {
  bar->setArrowColor(c.arrow);
  bar->setColorFrom(c.barStart);
}
