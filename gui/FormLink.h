// SPDX-License-Identifier: GPL-3.0-or-later
// The link between the view and the form: every widget event goes through
// Forward, which runs the form's handler in its dispatch and then re-reads the
// models whose revision moved. Not responsible for what any widget looks like.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "form/shell/TZeControll.h"

namespace zecon::gui {

class FormLink {
 public:
  explicit FormLink(TZeControll& form) : form(form) {}
  FormLink(const FormLink&) = delete;
  FormLink& operator=(const FormLink&) = delete;

  TZeControll& form;

  // Runs one event handler of the form, then brings the widgets up to date.
  void Forward(const std::function<void()>& handler);

  // Re-applies every binding whose model changed since it was last applied.
  void Sync();

  // Binds a model to the function that shows it; the first Sync applies it.
  // A binding made while a Sync runs (a page built late) is applied by that Sync.
  void Bind(const TControl& model, std::function<void()> apply);
  // The same for what is no single model (a text of the session engine, or
  // several models shown together): `revision` tells when it changed.
  // MarkShown never skips it.
  void Bind(std::function<std::uint64_t()> revision, std::function<void()> apply);

  // The widget that changed the model shows it already, so its bindings need
  // not re-apply it (which would move the cursor or the selection anchor).
  void MarkShown(const TControl& model);

  // True while bindings are being applied: widget signals raised then are
  // echoes of the model, not user input.
  bool Syncing() const { return syncDepth_ > 0; }

  // Runs after every Sync (the window closes itself, for instance).
  std::function<void()> afterSync;

 private:
  struct Binding {
    const TControl* model;  // null: `revision` says when to apply
    std::uint64_t seen;
    std::function<void()> apply;
    std::function<std::uint64_t()> revision;
  };
  // A deque: a binding added while another is applied leaves that one where it is.
  std::deque<Binding> bindings_;
  int syncDepth_ = 0;
};

}  // namespace zecon::gui
