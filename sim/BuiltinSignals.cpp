// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltinSignals.h"

#include <cstdint>
#include <initializer_list>

#include "SignalText.h"

namespace zecon::sim {
namespace {

// The unit captures alternating mark and space lengths in steps of 50 us.
// Captured lengths wobble by a step, as real captures do, so the values are not
// all exact multiples of a format's base period.
using Durations = std::vector<std::uint16_t>;

// Bits of `bytes`, least significant bit of each byte first, as most formats send them.
void AppendBits(Durations& d, std::initializer_list<std::uint8_t> bytes, std::uint16_t mark,
                std::uint16_t zeroSpace, std::uint16_t oneSpace) {
  for (std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      d.push_back(mark);
      d.push_back(((byte >> bit) & 1) ? oneSpace : zeroSpace);
    }
  }
}

// NEC format: 9 ms leader, 4.5 ms space, address, inverted address, command,
// inverted command, stop mark; then two repeat frames, 9 ms + 2.25 ms.
std::string NecTvPower() {
  Durations d = {180, 90};
  AppendBits(d, {0x40, 0xBF, 0x12, 0xED}, 11, 11, 34);
  d.push_back(11);
  for (std::uint16_t gap : {796, 1922}) {
    d.push_back(gap);
    d.insert(d.end(), {180, 45, 11});
  }
  return EncodeSignal(d);
}

// AEHA (Japanese household appliance) format, T = 0.425 ms: 8T leader, 4T space,
// 48 bits with 1T mark and 1T or 3T space, sent twice about 75 ms apart.
std::string AehaTvPower() {
  Durations frame = {68, 34};
  AppendBits(frame, {0x02, 0x20, 0x80, 0x00, 0x3D, 0xBD}, 9, 8, 26);
  frame.push_back(9);
  Durations d = frame;
  d.push_back(1503);
  d.insert(d.end(), frame.begin(), frame.end());
  return EncodeSignal(d);
}

// Sony SIRC 12-bit: 2.4 ms header, then 7 command bits and 5 address bits,
// 1.2 ms mark for 1 and 0.6 ms for 0, each with a 0.6 ms space; three frames
// 45 ms from start to start.
std::string SonyVtrPlay() {
  constexpr unsigned kCommand = 0x1A;  // play
  constexpr unsigned kAddress = 0x0B;  // video deck
  constexpr unsigned kBits = kCommand | (kAddress << 7);
  Durations d;
  for (int frame = 0; frame < 3; ++frame) {
    unsigned length = 0;
    auto push = [&](std::uint16_t v) {
      d.push_back(v);
      length += v;
    };
    push(48);
    push(12);
    for (int bit = 0; bit < 12; ++bit) {
      push(((kBits >> bit) & 1) ? 24 : 12);
      if (bit < 11) push(12);
    }
    if (frame < 2) d.push_back(static_cast<std::uint16_t>(900 - length));
  }
  return EncodeSignal(d);
}

}  // namespace

const std::vector<NamedSignal>& BuiltinSignals() {
  static const std::vector<NamedSignal> kSignals = {
      {"nec-tv-power", NecTvPower()},
      {"aeha-tv-power", AehaTvPower()},
      {"sony-vtr-play", SonyVtrPlay()},
  };
  return kSignals;
}

}  // namespace zecon::sim
