// SPDX-License-Identifier: GPL-3.0-or-later
// The program's settings in ZeCon.ini, typed and read by the window's rules
// (the defaults, the port range, the over-long file name), so that every front
// end reads the same values: [Com], [Maker], [Font], [Device], [Recent], [Mqtt], [Lirc]
// and [Http]. The devices
// of [Ports] are PortPaths', the code comments of [Comment] CodeComment's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/link/ComPort.h"
#include "core/settings/ProfileFile.h"

namespace zecon {

struct TProgramSettings {
  // [Com] Port as the item index of the port choice (0 for COM1). A value
  // outside 1..5 (one that is no number reads as 0) leaves COM1, and
  // PortOutOfRange says so: the window shows "範囲異常です" for it.
  int PortIndex = 0;
  bool PortOutOfRange = false;
  // [Com] File, the registry file last opened or saved; "*.txt" (no file)
  // when missing, and also when longer than kFileNameLimit bytes: cut, the
  // name would name some other file, which Save would then overwrite.
  std::string File = "*.txt";
  // [Com] Sound, FirstSend, FirstComment as the item indexes of their radio
  // groups: only the first character of the value counts.
  int Sound = 0;         // 0 "有り", 1 "無し"
  int FirstSend = 1;     // 0 "DATA", 1 "CODE"
  int FirstComment = 0;  // 0 the user item, 1 the ZEKU-17 page's comments
  // [Maker] TV, VTR, USER: the maker last chosen in each group; empty for none.
  std::string MakerTv, MakerVtr, MakerUser;
  // [Font] name and Size as written; the window converts the size, and a
  // size that is no integer abandons its start-up there.
  std::string FontName = "System", FontSize = "14";
  // [Device] FallbackPassword: what the password setter sends for a text
  // that is no number.
  std::string FallbackPassword = "8065";

  bool DataFirst() const { return FirstSend == 0; }

  // [Recent] File1..File4: the registry files last opened or saved, the
  // newest first, as the File menu offers them. A name the window could not
  // keep as its current file (none, a pattern, longer than kFileNameLimit)
  // and a second mention of a name are left out.
  std::vector<std::string> RecentFiles;

  // [Mqtt]: where `zecon-cli serve` finds its broker and how it names the
  // unit there, so that the service starts with no arguments. Each empty
  // when missing; the command line's options stand before them. The password
  // itself is never kept here, only the file that holds it.
  struct TMqtt {
    std::string Url, User, PasswordFile, CaFile, DiscoveryPrefix, NodeId, Name;
  } Mqtt;

  // [Lirc]: the lircd socket of `zecon-cli serve`, named as lircd's own
  // options name them (output, listen). A key that is there turns its part
  // on, even with no value: Socket's value is the socket's path (none: the
  // default one), Listen's the TCP address [ADDR:]PORT (none: lircd's port
  // on the loopback); a key that is missing is nullopt.
  struct TLirc {
    std::optional<std::string> Socket, Listen;
  } Lirc;

  // [Http]: the phone page of `zecon-cli serve`. Listen is its [ADDR:]PORT
  // (empty: no page); CertFile and KeyFile, both or neither, its TLS.
  struct THttp {
    std::string Listen, CertFile, KeyFile;
  } Http;
};

// How many files [Recent] and the File menu keep.
inline constexpr std::size_t kRecentFileCount = 4;

// The list with `fileName` first: moved up when it was there, the oldest
// dropped beyond kRecentFileCount. A name the list may not hold leaves it
// as it was.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& fileName);

// The settings of the file, each missing key at its default.
TProgramSettings ReadProgramSettings(const ProfileFile& profile);

// What the window writes at exit, in its order: [Com] Port, [Maker] TV, VTR,
// USER, [Com] File, Sound, FirstSend, FirstComment, then [Recent] File1..File4
// when the list differs from the file's (a file that never had one gets no
// section). One replacement of the file; throws EInOutError as
// WriteProfileEntries does.
void WriteExitSettings(ProfileFile& profile, const TProgramSettings& settings);

}  // namespace zecon
