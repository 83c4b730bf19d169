// SPDX-License-Identifier: GPL-3.0-or-later
// A private profile file (sections in brackets, key=value lines) with the
// semantics of the old platform's profile functions: values byte-exact, keys
// and sections found without regard to ASCII case, and each write a whole new
// file put in place of the old one.
#pragma once

#include <string>
#include <vector>

namespace zecon {

// One key to write.
struct ProfileEntry {
  std::string section, key, value;
};

// Not responsible for what the keys mean (GetParam, PutParam and the code
// comments say) nor for showing a failed write: it gives its text.
class ProfileFile {
 public:
  explicit ProfileFile(std::string path);

  const std::string& Path() const { return path_; }

  // The value as an integer: leading decimal digits (after an optional sign
  // and spaces) give the number, a value with no digits reads as 0, a number
  // beyond the int range reads as its limit; the default when the key or
  // file is missing or the value is empty.
  int GetPrivateProfileInt(const std::string& section, const std::string& key,
                           int defaultValue) const;
  // The value (at most size - 1 bytes), or the default (cut the same way) when
  // missing. Spaces and tabs around a value are not part of it; CP932 bytes
  // come back as they are in the file.
  std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue,
                                      std::size_t size = 256) const;
  // Writes one key; creates the folder, file and section as needed. False when
  // the file cannot be written, or when the entry could not be read back (a
  // line break or NUL in it, an empty key): the old file then stays as it was.
  // New lines end with CR LF, or with LF in a file whose first line does.
  bool WritePrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& value);
  // Writes several keys, in order, with one replacement of the file (and
  // none when nothing changes). Throws EInOutError, with the file's name and
  // the reason, when the file cannot be written (the old file then stays as
  // it was) or when an entry could not be read back (the others are written).
  void WriteProfileEntries(const std::vector<ProfileEntry>& entries);

 private:
  std::string path_;
};

// Where ZeCon.ini lives: $XDG_CONFIG_HOME/ZeCon.ini, else ~/.config/ZeCon.ini.
std::string DefaultProfilePath();

}  // namespace zecon
