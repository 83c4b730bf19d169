// SPDX-License-Identifier: GPL-3.0-or-later
// AboutBox, the version information dialog: created hidden at start-up and
// shown modally by the About command. Beside the version it carries the
// copyright, the licence's no-warranty note and a way to read the licence
// itself (the copy the system keeps; where it keeps none, where to find it).
#pragma once

#include <QDialog>
#include <QString>

namespace zecon::gui {

// Where Debian and its derivatives keep the licence's text.
inline constexpr char kLicenseFile[] = "/usr/share/common-licenses/GPL-3";

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr, QString licenseFile = QString::fromLatin1(kLicenseFile));

  // Opens the licence's text in a window of its own over the box.
  void showLicense();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* ok_ = nullptr;
  QString licenseFile_;
  QDialog* license_ = nullptr;
};

}  // namespace zecon::gui
