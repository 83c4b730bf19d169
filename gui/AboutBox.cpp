// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "Fonts.h"
#include "PictureButton.h"
#include "QtText.h"
#include "form/shell/TZeControll.h"

namespace zecon::gui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(ToQt(TAboutBox::Caption()));
  setFont(ToQFont(TFont{"System", 0, 13}));
  setFixedSize(413, 231);
  setModal(true);

  // Panel1: a lowered outer bevel around a raised inner one.
  auto* outer = new QFrame(this);
  outer->setObjectName(QStringLiteral("Panel1"));
  outer->setGeometry(11, 11, 389, 150);
  outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* inner = new QFrame(outer);
  inner->setGeometry(1, 1, 387, 148);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto* icon = new QLabel(inner);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(16, 16, 90, 79);
  icon->setPixmap(RenderPicture(QStringLiteral(":/pictures/zecon.svg"), QSize(90, 79),
                                devicePixelRatioF()));
  icon->setScaledContents(true);

  auto* product = new QLabel(ToQt(TAboutBox::ProductName()), inner);
  product->setObjectName(QStringLiteral("ProductName"));
  product->setTextFormat(Qt::PlainText);
  product->setGeometry(120, 28, 260, 20);

  auto* version = new QLabel(ToQt(TAboutBox::Version()), inner);
  version->setObjectName(QStringLiteral("Version"));
  version->setTextFormat(Qt::PlainText);
  version->setGeometry(120, 60, 260, 20);

  auto* license = new QLabel(ToQt(TAboutBox::License()), inner);
  license->setObjectName(QStringLiteral("License"));
  license->setTextFormat(Qt::PlainText);
  license->setGeometry(120, 92, 260, 20);

  auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry((413 - 106) / 2, 177, 106, 38);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  ok_ = ok;
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each time it opens, OK has the focus: Enter or Space closes the box.
  ok_->setFocus();
}

}  // namespace zecon::gui
