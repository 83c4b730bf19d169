// SPDX-License-Identifier: GPL-3.0-or-later
#include "OperationPage.h"

#include <QComboBox>
#include <QPushButton>

#include "Binders.h"
#include "GroupFrame.h"
#include "PageKit.h"
#include "PictureButton.h"
#include "QtText.h"
#include "core/remote/PanelCaptions.h"

namespace zecon::gui {
namespace {

// The handler of a numbered button, given the form and the button as sender.
using ClickHandler = void (*)(TZeControll&, const TControl*);

// These four give the form's click methods one plain function type, so that a button helper can
// take whichever applies. The sender is all that tells the method which button was pressed.
void Ch(TZeControll& f, const TControl* sender) { f.OperationPage.ChClick(sender); }
void Tv(TZeControll& f, const TControl* sender) { f.OperationPage.TvClick(sender); }
void Vtr(TZeControll& f, const TControl* sender) { f.OperationPage.VtrClick(sender); }
void Ext(TZeControll& f, const TControl* sender) { f.OperationPage.ExtClick(sender); }

// A button whose click runs a numbered-press handler with itself as sender.
QPushButton* PressButton(FormLink& link, QWidget* parent, TButton& model, ClickHandler handler,
                         int x, int y, int w, int h) {
  auto* button = Place<QPushButton>(parent, x, y, w, h);
  TZeControll& form = link.form;
  // The lambda outlives this call. Capturing the local reference by reference still reaches the
  // form itself, so the form and the model, not this function's locals, must live as long as the
  // button can be clicked.
  BindButton(link, button, model, [&form, &model, handler] { handler(form, &model); });
  return button;
}

// The picture of the panels' table, named by its caption there, as the
// command line names it.
QPushButton* PicturePress(FormLink& link, QWidget* parent, TButton& model, ClickHandler handler,
                          const char* category, int number, int x, int y, int w, int h) {
  // Category and number choose only the picture and the name. The click passes the model alone, so
  // a wrong number here changes how the button looks and reads, not what it sends to the handler.
  const std::string_view picture = PanelPicture(category, number);
  auto* button = Place<PictureButton>(parent, x, y, w, h,
                                      QString::fromUtf8(picture.data(), static_cast<qsizetype>(picture.size())),
                                      ToQt(PanelCaption(category, number)));
  TZeControll& form = link.form;
  BindButton(link, button, model, [&form, &model, handler] { handler(form, &model); },
             /*showCaption=*/false);
  return button;
}

QGroupBox* Group(FormLink& link, QWidget* parent, const TGroupBox& model, int x, int y, int w, int h) {
  // The group becomes the parent of what is put in it, so places inside count from its own corner,
  // not the page's.
  auto* group = Place<GroupFrame>(parent, x, y, w, h);
  BindGroup(link, group, model);
  return group;
}

// A combo has no caption of its own to be read out, hence the name. An empty onChange means that
// no extra form handler is passed to the binding.
QComboBox* MakerCombo(FormLink& link, QWidget* parent, TComboBox& model, const QString& name,
                      int x, int y, int w, int h, Handler onChange = {}) {
  auto* combo = Place<QComboBox>(parent, x, y, w, h);
  BindCombo(link, combo, model, std::move(onChange));
  combo->setAccessibleName(name);
  return combo;
}

}  // namespace

// Widgets are created group by group, and Qt's default tab order follows creation, so moving a
// line can change how the keyboard walks the page.
OperationPage::OperationPage(FormLink& link, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OperationPage"));
  TZeControll& f = link.form;

  // The channel pad; its caption says whether it addresses the TV or the VTR.
  QGroupBox* pad = Group(link, this, f.OperationPage.GroupTvVtr, 8, 0, 185, 153);
  // The position in the array decides the cell, not the model's name; the loop below relies on
  // exactly twelve entries.
  TButton* digits[] = {&f.OperationPage.Ch1, &f.OperationPage.Ch2, &f.OperationPage.Ch3, &f.OperationPage.Ch4, &f.OperationPage.Ch5, &f.OperationPage.Ch6,
                       &f.OperationPage.Ch7, &f.OperationPage.Ch8, &f.OperationPage.Ch9, &f.OperationPage.Ch10, &f.OperationPage.Ch11, &f.OperationPage.Ch12};
  // Three columns and four rows, 32 apart. Ch8 is i = 7: column 1, row 2, so x = 8 + 32 = 40 and y
  // = 24 + 64 = 88.
  for (int i = 0; i < 12; ++i)
    PressButton(link, pad, *digits[i], Ch, 8 + 32 * (i % 3), 24 + 32 * (i / 3), 25, 25);
  auto* tvVtr = Place<QPushButton>(pad, 104, 24, 73, 25);
  // TvVtrClick takes no sender, so the button is bound directly instead of through PressButton.
  BindButton(link, tvVtr, f.OperationPage.TvVtr, [&f] { f.OperationPage.TvVtrClick(); });
  // TvVideo and the two channel step buttons go to ChClick with the digits, not to TvClick as the
  // buttons of the next group do.
  PressButton(link, pad, f.OperationPage.TvVideo, Ch, 104, 56, 73, 25);
  PicturePress(link, pad, f.OperationPage.TvChUp, Ch, "TV1", 14, 104, 104, 33, 25);
  PicturePress(link, pad, f.OperationPage.TvChDown, Ch, "TV1", 15, 144, 104, 33, 25);

  QGroupBox* tvGroup = Group(link, this, f.OperationPage.GroupBox3, 200, 0, 137, 153);
  PressButton(link, tvGroup, f.OperationPage.TvPower, Tv, 8, 24, 57, 25);
  // Nested in the TV group: VolUp at 8, 24 lies at 200 + 8 + 8 = 216, 0 + 56 + 24 = 80 on the
  // page.
  QGroupBox* volume = Group(link, tvGroup, f.OperationPage.Volume, 8, 56, 121, 57);
  PressButton(link, volume, f.OperationPage.VolUp, Tv, 8, 24, 25, 25);
  PressButton(link, volume, f.OperationPage.VolDown, Tv, 40, 24, 25, 25);
  PressButton(link, volume, f.OperationPage.Mute, Tv, 72, 24, 41, 25);
  MakerCombo(link, tvGroup, f.OperationPage.ComboTv, QStringLiteral("ＴＶのメーカー"), 8, 120, 121, 24);

  QGroupBox* vtrGroup = Group(link, this, f.OperationPage.GroupBox1, 8, 160, 329, 105);
  PressButton(link, vtrGroup, f.OperationPage.VtrPower, Vtr, 200, 24, 57, 25);
  PicturePress(link, vtrGroup, f.OperationPage.REW, Vtr, "VTR2", 2, 8, 24, 41, 25);
  PicturePress(link, vtrGroup, f.OperationPage.Play, Vtr, "VTR2", 3, 56, 24, 41, 25);
  PicturePress(link, vtrGroup, f.OperationPage.FF, Vtr, "VTR2", 4, 104, 24, 41, 25);
  PicturePress(link, vtrGroup, f.OperationPage.Rec, Vtr, "VTR2", 5, 8, 64, 41, 25);
  PicturePress(link, vtrGroup, f.OperationPage.Stop, Vtr, "VTR2", 6, 56, 64, 41, 25);
  PicturePress(link, vtrGroup, f.OperationPage.Pause, Vtr, "VTR2", 7, 104, 64, 41, 25);
  MakerCombo(link, vtrGroup, f.OperationPage.ComboVtr, QStringLiteral("ＶＴＲのメーカー"), 200, 64, 121, 24);

  QGroupBox* user = Group(link, this, f.OperationPage.GroupExt, 344, 0, 137, 265);
  TButton* users[] = {&f.OperationPage.Ext1, &f.OperationPage.Ext2, &f.OperationPage.Ext3, &f.OperationPage.Ext4, &f.OperationPage.Ext5, &f.OperationPage.Ext6};
  // kUserButtons may not exceed the six entries of the array. The sixth button starts at y = 24 +
  // 160 = 184 and ends above the combo at 223.
  for (int i = 0; i < kUserButtons; ++i) {
    QPushButton* button = PressButton(link, user, *users[i], Ext, 24, 24 + 32 * i, 89, 25);
    // Numbered from one, so i = 0 gives ユーザ1. The accessible name starts out as this same text,
    // read back from the property.
    button->setProperty(kFallbackName, QStringLiteral("ユーザ%1").arg(i + 1));
    button->setAccessibleName(button->property(kFallbackName).toString());
  }
  // Unlike the TV and VTR combos, this one hands the binding a change handler, UserChange.
  MakerCombo(link, user, f.OperationPage.ComboExt, QStringLiteral("ユーザのメーカー"), 8, 223, 121, 24,
             [&f] { f.OperationPage.UserChange(); });
}

}  // namespace zecon::gui
