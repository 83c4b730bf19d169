#include "QtText.h"

#include <algorithm>

#include "text/Cp932.h"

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

bool FitsCp932(const QString& text) {
  // The converter writes "?" for a character it cannot hold, so more question
  // marks out than in means something was lost.
  const std::string bytes = ToSjis(text);
  return std::count(bytes.begin(), bytes.end(), '?') == text.count(QLatin1Char('?'));
}

}  // namespace zecon::gui
