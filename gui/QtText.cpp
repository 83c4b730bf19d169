// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtText.h"

#include "core/text/Cp932.h"

namespace zecon::gui {

QString ToQt(const std::string& cp932) { return QString::fromStdString(SjisToUtf8(cp932)); }

QStringList ToQt(const std::vector<std::string>& cp932) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(cp932.size()));
  for (const std::string& item : cp932) list.append(ToQt(item));
  return list;
}

std::string ToSjis(const QString& text) { return Sjis(text.toStdString()); }

int Cp932Length(const QString& text) { return static_cast<int>(ToSjis(text).size()); }

// The exact conversion says so itself; counting the "?" that the lossy one
// writes would also need the text's own question marks to be told apart.
bool FitsCp932(const QString& text) { return SjisExact(text.toStdString()).has_value(); }

}  // namespace zecon::gui
