// SPDX-License-Identifier: GPL-3.0-or-later
#include "Binders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>
#include <optional>
#include <utility>

#include "ByteLimitValidator.h"
#include "DesignScale.h"
#include "ListBoxWidget.h"
#include "QtText.h"
#include "RadioGroupBox.h"

namespace zecon::gui {
namespace {

ByteLimitValidator* LimitOf(QLineEdit* edit) {
  auto* validator = qobject_cast<ByteLimitValidator*>(const_cast<QValidator*>(edit->validator()));
  if (!validator) {
    validator = new ByteLimitValidator(edit);
    edit->setValidator(validator);
  }
  return validator;
}

// Sets the edit's text without moving the cursor more than the text demands.
void ShowText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  const int cursor = edit->cursorPosition();
  edit->setText(text);
  edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(text.size())));
}

// A screen reader hears a control by its accessible name; a name that
// follows a changing text is announced when it changes (setAccessibleName
// sends QAccessible::NameChanged).
void SetAccessibleNameOf(QWidget* widget, const QString& name) {
  if (widget->accessibleName() == name) return;
  widget->setAccessibleName(name);
}

// Shows a button's caption in the room the button has: a caption too long
// for it is cut at its end ("…"), and the whole caption is in the hint and
// the accessible name. Fits again whenever the button's size or font changes.
class CaptionFit : public QObject {
 public:
  explicit CaptionFit(QAbstractButton* button) : QObject(button), button_(button) {
    button->installEventFilter(this);
  }

  void show(const QString& caption, const QString& hint, const QString& fallbackName) {
    caption_ = caption;
    hint_ = hint;
    SetAccessibleNameOf(button_, caption.isEmpty() ? fallbackName : caption);
    fit();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
      fit();
    return false;
  }

 private:
  void fit() {
    // Measuring text is not free: only a new caption, size or font is fitted again.
    const QFont font = button_->font();
    if (fitted_ && caption_ == fittedCaption_ && hint_ == fittedHint_ && button_->size() == fittedSize_ &&
        font == fittedFont_)
      return;
    fitted_ = true;
    fittedCaption_ = caption_;
    fittedHint_ = hint_;
    fittedSize_ = button_->size();
    fittedFont_ = font;
    QStyleOptionButton option;
    option.initFrom(button_);
    const QRect room = button_->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button_);
    const QFontMetrics metrics = button_->fontMetrics();
    const QString shown = caption_.isEmpty() ? caption_ : metrics.elidedText(caption_, Qt::ElideRight, room.width());
    if (button_->text() != shown) button_->setText(shown);
    QString tip = hint_;
    if (shown != caption_) tip = hint_.isEmpty() ? caption_ : hint_ + QLatin1Char('\n') + caption_;
    if (button_->toolTip() != tip) button_->setToolTip(tip);
  }

  QAbstractButton* button_;
  QString caption_, hint_;
  bool fitted_ = false;
  QString fittedCaption_, fittedHint_;
  QSize fittedSize_;
  QFont fittedFont_;
};

// Text that reaches an edit other than by typing (set through the
// accessibility interface, as assistive tools do) is taken like typed text:
// within the edit's limit, or not at all.
bool TakeOutsideText(QLineEdit* edit, const QString& text) {
  QString checked = text;
  int pos = 0;
  return !edit->validator() || edit->validator()->validate(checked, pos) == QValidator::Acceptable;
}

bool SameItems(const QListWidget* list, const QStringList& items) {
  if (list->count() != items.size()) return false;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() != items[i]) return false;
  return true;
}

bool SameItems(const QComboBox* combo, const QStringList& items) {
  if (combo->count() != items.size()) return false;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) != items[i]) return false;
  return true;
}

}  // namespace

const char* const kFallbackName = "zeconFallbackName";

void ApplyCommon(QWidget* widget, const TControl& model) {
  widget->setToolTip(ToQt(model.Hint()));
  widget->setEnabled(model.Enabled());
  // Widgets show with their window; only a model's own hiding needs telling.
  if (!model.Visible())
    widget->hide();
  else if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden())
    widget->show();
}

void BindLabel(FormLink& link, QLabel* label, const TCaptioned& model) {
  label->setObjectName(QString::fromStdString(model.Name()));
  label->setTextFormat(Qt::PlainText);
  link.Bind(model, [label, &model] {
    ApplyCommon(label, model);
    const QString caption = ToQt(model.Caption());
    // A label's text is what it says: the status line, a count, a state.
    // Named before the text is set: a label without a name tells readers of
    // its new text itself, and the new name would tell them a second time.
    SetAccessibleNameOf(label, caption);
    label->setText(caption);
    FitLabelToText(label);
  });
}

void BindGroup(FormLink& link, QGroupBox* group, const TGroupBox& model) {
  group->setObjectName(QString::fromStdString(model.Name()));
  link.Bind(model, [group, &model] {
    ApplyCommon(group, model);
    group->setTitle(ToQt(model.Caption()));
    // Else a group inside another is named after the outer one's title.
    SetAccessibleNameOf(group, group->title());
  });
}

void BindButton(FormLink& link, QAbstractButton* button, const TButton& model, Handler onClick,
                bool showCaption) {
  button->setObjectName(QString::fromStdString(model.Name()));
  CaptionFit* fit = showCaption ? new CaptionFit(button) : nullptr;
  link.Bind(model, [button, &model, fit] {
    ApplyCommon(button, model);
    // A button without a caption yet (a user button) keeps the name it was given.
    if (fit) fit->show(ToQt(model.Caption()), ToQt(model.Hint()), button->property(kFallbackName).toString());
  });
  if (onClick) {
    QObject::connect(button, &QAbstractButton::clicked, button, [&link, onClick] {
      if (!link.Syncing()) link.Forward(onClick);
    });
  }
}

void BindEdit(FormLink& link, QLineEdit* edit, TEdit& model, Handler onChange) {
  edit->setObjectName(QString::fromStdString(model.Name()));
  link.Bind(model, [edit, &model] {
    ApplyCommon(edit, model);
    LimitOf(edit)->setMaxBytes(model.MaxLength());
    ShowText(edit, ToQt(model.Text()));
  });
  // textChanged, not textEdited: text set through the accessibility interface counts too.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [&link, edit, &model, onChange](const QString& text) {
    if (link.Syncing() || text == ToQt(model.Text())) return;
    if (!TakeOutsideText(edit, text)) {
      ShowText(edit, ToQt(model.Text()));
      return;
    }
    model.SetText(ToSjis(text));
    link.MarkShown(model);
    link.Forward(onChange ? onChange : Handler([] {}));
  });
}

void BindCombo(FormLink& link, QComboBox* combo, TComboBox& model, Handler onChange) {
  combo->setObjectName(QString::fromStdString(model.Name()));
  // Editable through an edit of its own: setEditable would also make the
  // popup list now (it is made when it first opens) and a completer over the items.
  auto* edit = new QLineEdit(combo);
  edit->setPalette(combo->palette());
  // Typed text is the model's; Qt's completion would change it behind its back.
  // An empty completer keeps the combo box from making one over its items.
  edit->setCompleter(new QCompleter(edit));
  combo->setLineEdit(edit);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  link.Bind(model, [combo, edit, &model] {
    ApplyCommon(combo, model);
    LimitOf(edit)->setMaxBytes(model.MaxLength());
    const QStringList items = ToQt(model.Items());
    if (!SameItems(combo, items)) {
      combo->clear();
      combo->addItems(items);
    }
    if (combo->currentIndex() != model.ItemIndex()) combo->setCurrentIndex(model.ItemIndex());
    ShowText(edit, ToQt(model.Text()));
  });
  auto changed = [&link, &model, onChange] {
    link.MarkShown(model);
    link.Forward(onChange ? onChange : Handler([] {}));
  };
  auto typed = [&link, combo, edit, &model, changed](const QString& text) {
    if (link.Syncing() || text == ToQt(model.Text())) return;
    // A picked item shows its text before `activated` takes the item's own bytes.
    if (combo->currentIndex() != model.ItemIndex()) return;
    if (!TakeOutsideText(edit, text)) {
      ShowText(edit, ToQt(model.Text()));
      return;
    }
    model.SetText(ToSjis(text));
    changed();
  };
  QObject::connect(edit, &QLineEdit::textChanged, combo, typed);
  QObject::connect(combo, &QComboBox::activated, combo, [&link, &model, changed](int index) {
    if (link.Syncing() || index < 0 || index >= model.Count()) return;
    model.SetItemIndex(index);
    // The item's own bytes, not a round trip through the display text.
    model.SetText(model.Item(index));
    changed();
  });
}

namespace {

// Applies one change of the model to a list that shows the state just
// before it. False when the list does not fit that change, so that it is
// re-read whole.
bool ApplyChange(ListBoxWidget* list, const TListChange& change) {
  const int row = change.row;
  switch (change.kind) {
    case TListChange::kInserted:
      if (row < 0 || row > list->count()) return false;
      list->insertItem(row, ToQt(change.text));
      return true;
    case TListChange::kRemoved:
      if (row < 0 || row >= list->count()) return false;
      delete list->takeItem(row);
      return true;
    case TListChange::kReplaced:
      if (row < 0 || row >= list->count()) return false;
      list->item(row)->setText(ToQt(change.text));
      return true;
    case TListChange::kSelection:
      for (auto [r, selected] : {std::pair{change.otherRow, change.otherSelected}, std::pair{row, change.selected}}) {
        if (r < 0) continue;
        if (r >= list->count()) return false;
        list->item(r)->setSelected(selected);
      }
      return true;
    case TListChange::kAll:
      break;
  }
  return false;
}

// Applies the model's changes after the one the list shows, while the model
// still keeps them all; false when the list has to be re-read whole.
bool ApplyChanges(ListBoxWidget* list, const TListBox& model, std::optional<std::uint64_t> shown) {
  if (!shown) return false;
  for (std::uint64_t serial = *shown + 1; serial <= model.ChangeSerial(); ++serial) {
    const TListChange* change = model.Change(serial);
    if (!change || !ApplyChange(list, *change)) return false;
  }
  return list->count() == model.Count();
}

void ShowAllRows(ListBoxWidget* list, const TListBox& model) {
  const QStringList items = ToQt(model.Items());
  if (!SameItems(list, items)) {
    list->clear();
    list->addItems(items);
  }
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(model.Selected(i));
}

}  // namespace

void BindList(FormLink& link, ListBoxWidget* list, TListBox& model, Handler onClick) {
  list->setObjectName(QString::fromStdString(model.Name()));
  // The last change of items or selection the widget shows: the model's
  // changes since are applied row by row while it keeps them (a registry of
  // 100,000 lines is not compared line by line on every registration or click).
  auto shown = std::make_shared<std::optional<std::uint64_t>>();
  link.Bind(model, [list, &model, shown] {
    QSignalBlocker block(list);
    QSignalBlocker blockSelection(list->selectionModel());
    ApplyCommon(list, model);
    list->setSelectionMode(model.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    if (*shown != model.ChangeSerial()) {
      if (!ApplyChanges(list, model, *shown)) ShowAllRows(list, model);
      *shown = model.ChangeSerial();
    }
    if (model.ItemIndex() >= 0)
      list->setCurrentRow(model.ItemIndex(), QItemSelectionModel::NoUpdate);
    else
      list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // The view was told by hand while its signals were blocked.
    list->viewport()->update();
  });
  auto take = [&link, &model, list, shown] {
    if (link.Syncing()) return;
    if (model.MultiSelect()) {
      // The selected rows as the widget has them, without asking row by row.
      std::vector<char> selected(static_cast<std::size_t>(model.Count()), 0);
      for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < model.Count()) selected[static_cast<std::size_t>(index.row())] = 1;
      for (int i = 0; i < model.Count(); ++i)
        if (model.Selected(i) != (selected[static_cast<std::size_t>(i)] != 0))
          model.SetSelected(i, selected[static_cast<std::size_t>(i)] != 0);
      model.SetItemIndex(list->currentRow());
    } else {
      const QList<QListWidgetItem*> selected = list->selectedItems();
      model.SetItemIndex(selected.isEmpty() ? -1 : list->row(selected.first()));
    }
    link.MarkShown(model);
    *shown = model.ChangeSerial();
  };
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, take);
  QObject::connect(list, &QListWidget::currentRowChanged, list, take);
  QObject::connect(list, &ListBoxWidget::userClicked, list, [&link, onClick, take] {
    take();
    link.Forward(onClick ? onClick : Handler([] {}));
  });
}

void BindRadio(FormLink& link, RadioGroupBox* group, TRadioGroup& model, Handler onClick) {
  group->setObjectName(QString::fromStdString(model.Name()));
  link.Bind(model, [group, &model] {
    QSignalBlocker block(group);
    ApplyCommon(group, model);
    group->setTitle(ToQt(model.Caption()));
    group->setAccessibleName(ToQt(model.Caption()));
    group->setHint(ToQt(model.Hint()));
    group->setItems(ToQt(model.Items()));
    group->setItemIndex(model.ItemIndex());
  });
  QObject::connect(group, &RadioGroupBox::userPicked, group, [&link, &model, onClick](int index) {
    if (link.Syncing() || index == model.ItemIndex()) return;
    model.SetItemIndex(index);
    link.MarkShown(model);
    link.Forward(onClick ? onClick : Handler([] {}));
  });
}

}  // namespace zecon::gui
