// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

#include "QtText.h"

namespace zecon::gui {
namespace {

// The old "System" face was a bitmap face of one size: whatever size in points
// was asked for, it was drawn 16 pixels high.
constexpr int kSystemFacePixels = 16;
// Sizes from the settings file are the user's to edit: a size no window could
// show is drawn at the nearest one it can.
constexpr int kLargest = 144;
int Sane(int size) { return std::clamp(size, 1, kLargest); }

bool Installed(const QString& family) {
  static const QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

}  // namespace

QString StandInFamily() {
  static const QString family = [] {
    // Whichever of the Japanese faces the package may depend on is installed.
    for (const char* candidate :
         {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "IPAGothic", "VL Gothic", "Droid Sans Fallback"})
      if (Installed(QString::fromLatin1(candidate))) return QString::fromLatin1(candidate);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

void UseJapaneseApplicationFont() {
  QFont font = QApplication::font();
  if (QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese)) return;
  // The stand-in of the window's faces: the old platform's menus and boxes
  // were drawn in its one Japanese face too, and one face loads faster than two.
  font.setFamilies({StandInFamily()});
  QApplication::setFont(font);
}

QFont ToQFont(const TFont& font) {
  const QString family = ToQt(font.Name);
  QFont q;
  const bool standIn = family.isEmpty() || !Installed(family);
  // An installed face still falls back to the stand-in for Japanese it lacks.
  q.setFamilies(standIn ? QStringList{StandInFamily()} : QStringList{family, StandInFamily()});
  if (font.Size <= 0 && font.Height != 0) {
    q.setPixelSize(Sane(std::abs(font.Height)));
  } else if (standIn && family.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0) {
    q.setPixelSize(kSystemFacePixels);
  } else if (font.Size > 0) {
    q.setPointSize(Sane(font.Size));
  }
  q.setBold(font.Bold);
  q.setItalic(font.Italic);
  q.setUnderline(font.Underline);
  q.setStrikeOut(font.StrikeOut);
  return q;
}

TFont FromQFont(const QFont& font) {
  TFont f;
  f.Name = ToSjis(font.family());
  double points = font.pointSizeF();
  if (points <= 0) points = QFontInfo(font).pointSizeF();
  f.Size = static_cast<int>(std::lround(points));
  f.Height = 0;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.StrikeOut = font.strikeOut();
  return f;
}

}  // namespace zecon::gui
