// SPDX-License-Identifier: GPL-3.0-or-later
// The signal data table: 300 slots of learned-signal texts behind the DATA
// entries, with in-use flags and a high-water slot count. It owns the copies.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zecon {

class SignalTable {
 public:
  static constexpr int kSlots = 300;

  // Slots 0 .. SlotCount()-1 have been handed out since the last Clear.
  int SlotCount() const { return slotCount_; }
  bool InUse(int slot) const;
  // The text of an in-use slot; empty for any other slot number.
  std::string_view Text(int slot) const;

  // The lowest free slot below the slot count, else a new one; -1 when all
  // 300 are handed out and in use. The text is copied.
  int Store(std::string_view text);
  // True when Store would take a slot.
  bool HasFreeSlot() const;
  // A new slot at the slot count, as loading a file takes them; -1 when full.
  int Append(std::string_view text);
  // Frees a slot's copy; the slot count stays.
  void Free(int slot);
  // Frees every copy and sets the slot count to 0.
  void Clear();

 private:
  void Put(int slot, std::string_view text);

  std::array<std::unique_ptr<char[]>, kSlots> texts_{};
  std::array<std::uint16_t, kSlots> lengths_{};
  std::array<std::uint8_t, kSlots> inUse_{};
  std::int16_t slotCount_ = 0;
};

}  // namespace zecon
