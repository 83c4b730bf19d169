// SPDX-License-Identifier: GPL-3.0-or-later
// An edit's maximum length counted as the core counts it: in CP932 bytes, so a
// Japanese character takes two of them. Also refuses characters that CP932
// cannot hold, since the core could only keep them as "?".
#pragma once

#include <QValidator>

namespace zecon::gui {

class ByteLimitValidator : public QValidator {
  Q_OBJECT
 public:
  explicit ByteLimitValidator(QObject* parent = nullptr) : QValidator(parent) {}

  // 0: no limit.
  void setMaxBytes(int maxBytes) { maxBytes_ = maxBytes; }
  int maxBytes() const { return maxBytes_; }

  State validate(QString& input, int& pos) const override;

 private:
  int maxBytes_ = 0;
};

}  // namespace zecon::gui
