// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/registry/SignalTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zecon {
namespace {

// The lengths are 16-bit; the registry reader never hands over a longer word.
constexpr std::size_t kMaxText = std::numeric_limits<std::uint16_t>::max();

bool InRange(int slot) { return slot >= 0 && slot < SignalTable::kSlots; }

}  // namespace

bool SignalTable::InUse(int slot) const {
  // The range check comes first, so a negative number or one past the table never indexes the
  // flags.
  return InRange(slot) && slot < slotCount_ && inUse_[static_cast<std::size_t>(slot)] != 0;
}

std::string_view SignalTable::Text(int slot) const {
  if (!InUse(slot)) return {};
  auto i = static_cast<std::size_t>(slot);
  return {texts_[i].get(), lengths_[i]};
}

int SignalTable::Store(std::string_view text) {
  // Freed slots are reused lowest first: with 0 to 4 handed out and 2 freed, the text goes to slot
  // 2 and the count stays 5.
  for (int slot = 0; slot < slotCount_; ++slot) {
    if (inUse_[static_cast<std::size_t>(slot)] == 0) {
      Put(slot, text);
      return slot;
    }
  }
  return Append(text);
}

bool SignalTable::HasFreeSlot() const {
  if (slotCount_ < kSlots) return true;
  for (std::uint8_t used : inUse_)
    if (used == 0) return true;
  return false;
}

int SignalTable::Append(std::string_view text) {
  // Tested before the count moves, so a refused text leaves it at 300.
  if (slotCount_ >= kSlots) return -1;
  int slot = slotCount_++;
  Put(slot, text);
  return slot;
}

void SignalTable::Free(int slot) {
  if (!InUse(slot)) return;
  auto i = static_cast<std::size_t>(slot);
  texts_[i].reset();
  lengths_[i] = 0;
  inUse_[i] = 0;
}

void SignalTable::Clear() {
  // The count is reset only after the loop, because Free asks InUse, which takes every slot at or
  // above the count as unused and would leave its copy behind.
  for (int slot = 0; slot < slotCount_; ++slot) Free(slot);
  slotCount_ = 0;
}

void SignalTable::Put(int slot, std::string_view text) {
  auto i = static_cast<std::size_t>(slot);
  // Cut at 65535 bytes so that the 16-bit length cannot wrap; 65536 would be stored as 0.
  std::size_t n = std::min(text.size(), kMaxText);
  // The copy is the text and its terminating zero, at exactly that size.
  auto copy = std::make_unique<char[]>(n + 1);
  if (n > 0) std::memcpy(copy.get(), text.data(), n);
  copy[n] = '\0';
  texts_[i] = std::move(copy);
  lengths_[i] = static_cast<std::uint16_t>(n);
  inUse_[i] = 1;
}

}  // namespace zecon
