// SPDX-License-Identifier: GPL-3.0-or-later
// The list binding at size: a change of one line or of the selection reaches
// the widget as that one row, counted on the widget's own model and
// selection model, and the widget always ends up showing the model.
#include <QItemSelectionModel>
#include <QSignalSpy>

#include "Binders.h"
#include "FormLink.h"
#include "ListBoxWidget.h"
#include "support/FormFixture.h"
#include "gui/GuiTestSupport.h"

namespace zecon::test {
namespace {

// Counts the selections the binding makes.
class CountingSelectionModel : public QItemSelectionModel {
 public:
  using QItemSelectionModel::QItemSelectionModel;
  using QItemSelectionModel::select;
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    ++selects;
    QItemSelectionModel::select(selection, command);
  }
  int selects = 0;
};

class ListBindingTest : public FormTest {
 protected:
  // The application comes first: the widget below needs it.
  ListBindingTest() : link((GuiApp(), *form)) {
    selection = new CountingSelectionModel(widget.model(), &widget);
    widget.setSelectionModel(selection);
    gui::BindList(link, &widget, form->DataPage.ListBox);
    for (int i = 0; i < kLines; ++i) form->DataPage.ListBox.Add(Line(i));
    link.Sync();
  }

  static std::string Line(int i) { return "M" + std::to_string(1000 + i) + " TV1 1 CODE None 01*"; }

  // The widget shows the model: every line and every selection.
  void ExpectShowsTheModel() {
    ASSERT_EQ(widget.count(), form->DataPage.ListBox.Count());
    for (int i = 0; i < widget.count(); ++i) {
      ASSERT_EQ(widget.item(i)->text().toStdString(), form->DataPage.ListBox.Item(i)) << i;
      ASSERT_EQ(widget.item(i)->isSelected(), form->DataPage.ListBox.Selected(i)) << i;
    }
    EXPECT_EQ(widget.currentRow(), form->DataPage.ListBox.ItemIndex());
  }

  // Whole-list work the last sync did: models reset, rows inserted or removed
  // beyond one, selections made.
  struct Work {
    int resets = 0, inserted = 0, removed = 0, selects = 0;
  };
  Work Measure(const std::function<void()>& change) {
    QSignalSpy resets(widget.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(widget.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(widget.model(), &QAbstractItemModel::rowsRemoved);
    selection->selects = 0;
    change();
    link.Sync();
    auto rows = [](const QSignalSpy& spy) {
      int n = 0;
      for (const QList<QVariant>& args : spy) n += args.at(2).toInt() - args.at(1).toInt() + 1;
      return n;
    };
    return {static_cast<int>(resets.count()), rows(inserted), rows(removed), selection->selects};
  }

  static constexpr int kLines = 2000;
  gui::FormLink link;
  gui::ListBoxWidget widget;
  CountingSelectionModel* selection;
};

TEST_F(ListBindingTest, OneChangeReachesTheWidgetAsOneRow) {
  struct Case {
    const char* what;
    std::function<void(TListBox&)> change;
  } cases[] = {
      {"add a line", [](TListBox& l) { l.Add("M1500x TV1 1 CODE None 02*"); }},
      {"select a line", [](TListBox& l) { l.SetSelected(700, true); }},
      {"select another", [](TListBox& l) { l.SetSelected(701, true); }},
      {"move the item index", [](TListBox& l) { l.SetItemIndex(42); }},
      {"deselect", [](TListBox& l) { l.SetSelected(700, false); }},
      {"delete a selected line", [](TListBox& l) { l.Delete(701); }},
      {"delete the current line", [](TListBox& l) { l.Delete(42); }},
      {"replace a line", [](TListBox& l) { l.SetItem(5, "A TV1 1 CODE None 03*"); }},
  };
  for (const auto& c : cases) {
    const Work work = Measure([&] { c.change(form->DataPage.ListBox); });
    EXPECT_EQ(work.resets, 0) << c.what;
    EXPECT_LE(work.inserted, 1) << c.what;
    EXPECT_LE(work.removed, 1) << c.what;
    EXPECT_LE(work.selects, 2) << c.what;
    ExpectShowsTheModel();
  }
}

// A handler may make a few changes before the window syncs: they are applied
// row by row, in order; many more are shown by re-reading the list.
TEST_F(ListBindingTest, SeveralChangesBetweenSyncs) {
  const Work few = Measure([&] {
    form->DataPage.ListBox.SetSelected(3, true);
    form->DataPage.ListBox.SetItemIndex(3);
    form->DataPage.ListBox.Add("A TV1 1 CODE None 01*");
    form->DataPage.ListBox.Delete(10);
    form->DataPage.ListBox.SetItem(0, "B TV1 1 CODE None 01*");
    form->DataPage.ListBox.SetSelected(20, true);
  });
  EXPECT_EQ(few.resets, 0);
  EXPECT_EQ(few.inserted, 1);
  EXPECT_EQ(few.removed, 1);
  EXPECT_LE(few.selects, 2);
  ExpectShowsTheModel();

  Measure([&] {
    for (int i = 0; i < 40; ++i) form->DataPage.ListBox.SetSelected(100 + i, true);
  });
  ExpectShowsTheModel();
  Measure([&] { form->DataPage.ListBox.Clear(); });
  ExpectShowsTheModel();
}

// A selection the user makes is the model's; the next change of the model is
// still applied as one row.
TEST_F(ListBindingTest, UserSelectionThenOneChange) {
  widget.show();
  const QPoint row = widget.visualItemRect(widget.item(1)).center();
  QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(form->DataPage.ListBox.Selected(1));
  EXPECT_EQ(form->DataPage.ListBox.ItemIndex(), 1);
  const Work work = Measure([&] { form->DataPage.ListBox.Add("A TV1 1 CODE None 01*"); });
  EXPECT_EQ(work.resets, 0);
  EXPECT_EQ(work.inserted, 1);
  ExpectShowsTheModel();
  EXPECT_TRUE(widget.item(2)->isSelected());
}

}  // namespace
}  // namespace zecon::test
