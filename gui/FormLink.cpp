// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormLink.h"

#include <limits>

namespace zecon::gui {
namespace {
// Sync compares each binding's current revision with the one it last saw and runs the binding's
// apply where they differ; this starting value, the largest 64-bit number, makes a new binding
// differ at its first Sync.
constexpr std::uint64_t kNeverSeen = std::numeric_limits<std::uint64_t>::max();
}

void FormLink::Forward(const std::function<void()>& handler) {
  form.Dispatch(handler);
  Sync();
}

void FormLink::Sync() {
  ++syncDepth_;
  // Index loop: an apply may add bindings (a page built late), which this loop then applies.
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    const std::uint64_t revision = b.model ? b.model->Revision() : b.revision();
    if (revision == b.seen) continue;
    // Stored before the call, so that a nested Sync raised by the apply does not run this same
    // binding again.
    b.seen = revision;
    b.apply();
  }
  --syncDepth_;
  if (afterSync && syncDepth_ == 0) afterSync();
}

void FormLink::Bind(const TControl& model, std::function<void()> apply) {
  bindings_.push_back({&model, kNeverSeen, std::move(apply), {}});
}

void FormLink::Bind(std::function<std::uint64_t()> revision, std::function<void()> apply) {
  bindings_.push_back({nullptr, kNeverSeen, std::move(apply), std::move(revision)});
}

void FormLink::MarkShown(const TControl& model) {
  for (Binding& b : bindings_)
    if (b.model == &model) b.seen = model.Revision();
}

}  // namespace zecon::gui
