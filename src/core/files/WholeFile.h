// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file of outside input with a limit, so that a device, a
// pipe or a huge file named by mistake (or on purpose) is refused with a
// message instead of filling the memory or hanging the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/files/Errors.h"

namespace zecon {

// The limits of the files the program reads, each far above what a real
// file holds:
// - a registry: 300 signal texts of at most 65,535 bytes (about 20 MB) and
//   its CODE lines of at most 255 bytes each;
inline constexpr std::size_t kRegistryFileLimit = 64u << 20;
// - a timer file: 60 timer lines of a few dozen bytes;
inline constexpr std::size_t kTimerFileLimit = 1u << 20;
// - ZeCon.ini: a few keys and the comments of the unit's 200 codes, each
//   under 256 bytes.
inline constexpr std::size_t kProfileFileLimit = 1u << 20;

// Why a file was not read.
enum class TReadRefusal {
  CannotOpen,
  NotARegularFile,  // a folder, a device, a pipe, a socket
  TooLarge,         // more bytes than the limit
  CannotRead,
};

// The reasons' texts (UTF-8), in which "{}" stands for the limit in bytes.
inline constexpr char kNotARegularFileText[] = "通常のファイルではありません";
inline constexpr char kTooLargeText[] = "ファイルが上限の {} バイトを超えています";

// The failure of ReadWholeFile. what() is the window's text,
// "ファイル入出力エラー: <what> (<file name>[: <reason>])"; the parts are
// kept for front ends that word the message in their own language.
class EFileReadError : public EInOutError {
 public:
  EFileReadError(TReadRefusal refusal, std::string fileName, int error, std::size_t limit);
  TReadRefusal Refusal;
  std::string FileName;
  int Error;          // errno of a failed open or read, EISDIR for a folder, else 0
  std::size_t Limit;  // the limit the file was read with
};

// Why the file was not read, said by `say`: the system's error, else "not a
// regular file" or "larger than the limit". For a message that names the
// file itself ("{} を読み込めません: {}").
std::string ReadRefusalReason(const EFileReadError& e, const TSayText& say = SayJapanese);

// The bytes of a regular file of at most `limit` bytes. The file is opened
// without waiting (a FIFO without writer does not hang the reader) and looked
// at before any byte is read. Throws EFileReadError.
std::string ReadWholeFile(const std::string& fileName, std::size_t limit);

// The same, but nullopt where no file of that name exists (ENOENT, ENOTDIR).
std::optional<std::string> ReadWholeFileIfExists(const std::string& fileName, std::size_t limit);

// The same, and also a pipe: a FIFO, or a descriptor the program was given
// (/dev/stdin, /dev/fd/N, a shell's <(...)), read to its end with the same
// limit. A device, a folder and a named socket stay refused. A FIFO without
// a writer reads as empty rather than waiting for one; a signal (the
// interrupt) ends a read that waits. Throws EFileReadError.
std::string ReadWholeFileOrPipe(const std::string& fileName, std::size_t limit);

// The bytes of a file already open, from its start, at most `limit` of them;
// `fileName` names it in the messages. Throws EFileReadError.
std::string ReadWholeOpenFile(int fd, const std::string& fileName, std::size_t limit);

}  // namespace zecon
