// Notebook page 2, "データ": the setting group (maker, comment, code and the
// received-signal indicator) and the list of registry entries.
#pragma once

#include <QWidget>

namespace zecon::gui {

class FormLink;

class DataPage : public QWidget {
  Q_OBJECT
 public:
  DataPage(FormLink& link, QWidget* parent = nullptr);
};

}  // namespace zecon::gui
