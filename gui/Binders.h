// SPDX-License-Identifier: GPL-3.0-or-later
// One binder per kind of control: each shows its model in a widget (through a
// binding of the FormLink) and turns what the user does there into model
// changes and the control's event handler. Handlers are optional.
#pragma once

#include <functional>

#include "FormLink.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace zecon::gui {

class ListBoxWidget;
class RadioGroupBox;

using Handler = std::function<void()>;

// Property of a button: its accessible name while its caption is empty.
extern const char* const kFallbackName;

// Visible, Enabled and Hint, which every control has.
void ApplyCommon(QWidget* widget, const TControl& model);

void BindLabel(FormLink& link, QLabel* label, const TCaptioned& model);
void BindGroup(FormLink& link, QGroupBox* group, const TGroupBox& model);
// A picture button shows no caption.
void BindButton(FormLink& link, QAbstractButton* button, const TButton& model, Handler onClick,
                bool showCaption = true);
// The edit keeps MaxLength in CP932 bytes; onChange runs after each user change.
void BindEdit(FormLink& link, QLineEdit* edit, TEdit& model, Handler onChange = {});
// An editable combo box: typed text and picked items both change the text.
void BindCombo(FormLink& link, QComboBox* combo, TComboBox& model, Handler onChange = {});
void BindList(FormLink& link, ListBoxWidget* list, TListBox& model, Handler onClick = {});
void BindRadio(FormLink& link, RadioGroupBox* group, TRadioGroup& model, Handler onClick = {});

}  // namespace zecon::gui
