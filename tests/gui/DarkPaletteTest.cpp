// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a dark palette: the pictures of the VTR and channel
// buttons are drawn in the palette's button text, not in a fixed ink that
// nearly vanishes on a dark button.
#include <QApplication>
#include <QImage>
#include <QPalette>

#include "PictureButton.h"
#include "gui/WindowFixture.h"
#include "support/FormFixture.h"

namespace zecon::test {
namespace {

// The colour of the picture's most opaque pixel: its ink, not an edge.
QColor Ink(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  QColor ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (!ink.isValid() || colour.alpha() > ink.alpha()) ink = colour;
    }
  return ink;
}

class DarkPaletteTest : public WindowFixture {
 protected:
  void TearDown() override { QApplication::setPalette(saved_); }
  const QPalette saved_ = QApplication::palette();
};

TEST_F(DarkPaletteTest, PicturesAreDrawnInThePalettesButtonText) {
  for (const QColor text : {QColor(0xee, 0xee, 0xee), QColor(0x10, 0x20, 0x30)}) {
    QPalette palette = saved_;
    palette.setColor(QPalette::Button, text.lightness() > 128 ? QColor(0x35, 0x35, 0x35) : QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(palette);
    for (const char* name : {"TvChUp", "TvChDown", "REW", "Play", "FF", "Stop", "Pause"}) {
      auto* button = Need<gui::PictureButton>(name);
      ASSERT_NE(button, nullptr);
      const QColor ink = Ink(button->icon().pixmap(button->iconSize(), 1.0));
      EXPECT_EQ(ink.alpha(), 255) << name;
      EXPECT_EQ(ink.rgb(), text.rgb()) << name << ": " << ink.name().toStdString();
    }
    // Record keeps its red: it is no ink.
    EXPECT_EQ(Ink(Need<gui::PictureButton>("Rec")->icon().pixmap(QSize(24, 16), 1.0)).rgb(), QColor(0xc8, 0x1e, 0x1e).rgb());
  }
}

}  // namespace
}  // namespace zecon::test
