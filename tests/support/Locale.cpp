/*
 * Sets the process's default QLocale to a comma or point separator; SeparatorScope restores the
 * old one.
 */
#include "Locale.h"

namespace velmora_test {

QLocale CommaLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

void UseSeparator(bool comma) { QLocale::setDefault(comma ? CommaLocale() : QLocale::c()); }

// previous_ is built before this body runs, so it holds the old default.
SeparatorScope::SeparatorScope(bool comma) { UseSeparator(comma); }

SeparatorScope::~SeparatorScope() { QLocale::setDefault(previous_); }

}  // namespace velmora_test
