/*
 * Converts a platform colour value to a QColor. Values with the top bit set take a palette role
 * chosen by the low byte, as the cl constants in Colors.h name them (clBtnShadow's 0x10 gives
 * Dark). Any other role byte falls back to Button.
 */
#include "controls/Colors.h"

#include <QGuiApplication>
#include <QPalette>

QColor toQColor(TColor c) {
  if (c & 0x80000000u) {
    const QPalette pal = QGuiApplication::palette();
    switch (c & 0xFFu) {
      case 0x05: return pal.color(QPalette::Base);
      case 0x08: return pal.color(QPalette::Text);
      case 0x0D: return pal.color(QPalette::Highlight);
      case 0x0E: return pal.color(QPalette::HighlightedText);
      case 0x10: return pal.color(QPalette::Dark);
      case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
      case 0x12: return pal.color(QPalette::ButtonText);
      case 0x14: return pal.color(QPalette::Light);
      case 0x0F:
      default: return pal.color(QPalette::Button);
    }
  }
  // Red is in the low byte: clRed 0x0000FF gives QColor(255, 0, 0).
  return QColor(int(c & 0xFFu), int((c >> 8) & 0xFFu), int((c >> 16) & 0xFFu));
}
