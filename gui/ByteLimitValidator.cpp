// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteLimitValidator.h"

#include "QtText.h"

namespace zecon::gui {

// Judges the whole text as Invalid or Acceptable, so a line edit drops changes past the limit.
QValidator::State ByteLimitValidator::validate(QString& input, int&) const {
  if (!FitsCp932(input)) return Invalid;
  if (maxBytes_ > 0 && Cp932Length(input) > maxBytes_) return Invalid;
  return Acceptable;
}

}  // namespace zecon::gui
