// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <utility>

#include "Fonts.h"
#include "PictureButton.h"
#include "QtText.h"
#include "form/shell/TZeControll.h"

namespace zecon::gui {

namespace {

// The box's height grew from the design's 231 by the room the copyright and
// the no-warranty note take; its width and the places above them stay.
constexpr int kWidth = 413;
// The rows add up from the top: 11 above the panel, 230 of panel, a gap of 16 and 38 of buttons
// end at 295, which leaves 16 below them. A change to one of these numbers has to be carried into
// this one.
constexpr int kHeight = 311;
constexpr int kPanelHeight = 230;

// Plain text is forced so that a text with markup characters shows as written. The parent owns the
// label; the pointer is returned for further settings.
QLabel* Line(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  return label;
}

}  // namespace

// Places everything by fixed coordinates, without a layout, hence the fixed size. The licence path
// is only stored here; showLicense opens the file.
AboutBox::AboutBox(QWidget* parent, QString licenseFile) : QDialog(parent), licenseFile_(std::move(licenseFile)) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(ToQt(TAboutBox::Caption()));
  setFont(ToQFont(TFont{"System", 0, 13}));
  setFixedSize(kWidth, kHeight);
  setModal(true);

  // Panel1: a lowered outer bevel around a raised inner one.
  auto* outer = new QFrame(this);
  outer->setObjectName(QStringLiteral("Panel1"));
  outer->setGeometry(11, 11, 389, kPanelHeight);
  outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* inner = new QFrame(outer);
  // Relative to the outer frame: one pixel in on each side, so 389 by 230 becomes 387 by 228.
  inner->setGeometry(1, 1, 387, kPanelHeight - 2);
  inner->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto* icon = new QLabel(inner);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(16, 16, 90, 79);
  icon->setPixmap(RenderPicture(QStringLiteral(":/pictures/zecon.svg"), QSize(90, 79),
                                devicePixelRatioF()));
  icon->setScaledContents(true);

  Line(inner, "ProductName", ToQt(TAboutBox::ProductName()), QRect(120, 28, 260, 20));
  Line(inner, "Version", ToQt(TAboutBox::Version()), QRect(120, 60, 260, 20));
  Line(inner, "License", ToQt(TAboutBox::License()), QRect(120, 92, 260, 20));
  Line(inner, "Copyright", ToQt(TAboutBox::Copyright()), QRect(16, 124, 356, 20));
  QLabel* warranty = Line(inner, "Warranty", ToQt(TAboutBox::Warranty()), QRect(16, 150, 356, 70));
  warranty->setWordWrap(true);
  warranty->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* read = new QPushButton(QStringLiteral("ライセンス文(&L)..."), this);
  read->setObjectName(QStringLiteral("LicenseButton"));
  // The two buttons sit 8 either side of the middle: 413 / 2 is 206, so this one spans 58 to 198
  // and OK starts at 214.
  read->setGeometry(kWidth / 2 - 8 - 140, 11 + kPanelHeight + 16, 140, 38);
  // Enter then goes to the default button, OK, even while this one has the focus.
  read->setAutoDefault(false);
  connect(read, &QPushButton::clicked, this, &AboutBox::showLicense);

  auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry(kWidth / 2 + 8, 11 + kPanelHeight + 16, 106, 38);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  ok_ = ok;
}

// The window is built on the first click and kept as a child of the box; closing only hides it, so
// later clicks fill the same one again.
void AboutBox::showLicense() {
  if (!license_) {
    license_ = new QDialog(this);
    license_->setObjectName(QStringLiteral("LicenseWindow"));
    license_->setWindowTitle(QStringLiteral("GNU General Public License version 3"));
    auto* text = new QTextBrowser(license_);
    text->setObjectName(QStringLiteral("LicenseText"));
    text->setOpenExternalLinks(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"), license_);
    close->setObjectName(QStringLiteral("LicenseClose"));
    connect(close, &QPushButton::clicked, license_, &QDialog::accept);
    auto* layout = new QVBoxLayout(license_);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    license_->resize(640, 520);
  }
  // Looked up by name because only the window is kept in a member; the name must match the one set
  // above.
  auto* text = license_->findChild<QTextBrowser*>(QStringLiteral("LicenseText"));
  // Read each time: a package may bring the copy while the program runs.
  QFile file(licenseFile_);
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    text->setPlainText(QString::fromUtf8(file.readAll()));
  } else {
    // The system keeps no copy: say so, and where the text is read.
    const QString where = QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html");
    // The path is escaped because it lands in HTML. The outer call replaces both markers in one
    // pass, so a "%2" inside the path stays as it is.
    text->setHtml(QStringLiteral("<p>%1</p><p><a href=\"%2\">%2</a></p>")
                      .arg(QStringLiteral("ライセンス文 %1 がこのシステムにありません。全文は次の所で読めます。")
                               .arg(licenseFile_.toHtmlEscaped()),
                           where));
  }
  text->moveCursor(QTextCursor::Start);
  license_->show();
  // The window may already be open behind another one.
  license_->raise();
  license_->activateWindow();
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each time it opens, OK has the focus: Enter or Space closes the box.
  ok_->setFocus();
}

}  // namespace zecon::gui
