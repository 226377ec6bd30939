#pragma once
#include <QColor>
#include <cstdint>

// Colours travel as platform values 0x00BBGGRR (red in the low byte), as the layout and
// the handlers write them. Values with the top bit set name a system colour by role.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
// Mixes of the panel's own, with no platform name.
constexpr TColor clDarkOlive = 0x026A68;
constexpr TColor clPink = 0xFF80FF;
constexpr TColor clBtnFace = 0x8000000F;     // the system's button-face colour
constexpr TColor clWindow = 0x80000005;      // the system's window (field) colour
constexpr TColor clWindowText = 0x80000008;  // the system's window-text colour
constexpr TColor clHighlight = 0x8000000D;
constexpr TColor clHighlightText = 0x8000000E;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clGrayText = 0x80000011;
constexpr TColor clBtnText = 0x80000012;
constexpr TColor clBtnHighlight = 0x80000014;

// The one conversion from a platform colour value to a QColor (system roles from the palette).
QColor toQColor(TColor c);
