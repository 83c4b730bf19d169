// SPDX-License-Identifier: GPL-3.0-or-later
// A notebook page whose widgets may be built after the window has first
// painted. The page itself, with its name, exists from the start; its widgets
// are built at construction, or later by buildNow(), and at the latest right
// before the page first becomes visible, however it is made current (a tab
// click, a handler's page switch, an accessibility action). Widgets built
// late get the window's design scale and their bindings are applied at once,
// so the page ends up as if it had been built with the window.
#pragma once

#include <QWidget>

#include <vector>

namespace zecon::gui {

class FormLink;

// When a page's widgets are built.
enum class PageBuild {
  kAtOnce,  // with the page
  kLater,   // by buildNow(), or before the page first shows
};

class NotebookPage : public QWidget {
  Q_OBJECT
 public:
  // Builds the widgets if they are not built yet and shows the form's state in them.
  void buildNow();
  bool built() const { return built_; }

  void setVisible(bool visible) override;

 protected:
  NotebookPage(FormLink& link, QWidget* parent) : QWidget(parent), link_(link) {}
  // For the derived constructor, once the page has its name.
  void buildIf(PageBuild when);
  // Creates the page's widgets and their bindings.
  virtual void build(FormLink& link) = 0;

 private:
  FormLink& link_;
  bool built_ = false;
};

// Builds the pages in the first call the event loop makes after the window's
// first paint (one event loop turn, well under a frame). A page the user or a
// handler makes current before then is built right before it shows.
void BuildAfterFirstPaint(QWidget* window, std::vector<NotebookPage*> pages);

}  // namespace zecon::gui
