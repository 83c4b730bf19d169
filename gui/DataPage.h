// Notebook page 2, "データ": the setting group (kind, received-signal
// indicator, code, comment, maker), the learning group (learning, receiving,
// test send, correction) and the list of registry entries with delete and
// transfer.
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
