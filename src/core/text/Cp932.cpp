// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/Cp932.h"

#include <iconv.h>

#include <cerrno>

namespace zecon {
namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The second byte of a double-byte CP932 character.
bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// An open conversion. Opening one costs far more than converting a short text
// (the timer lines of one reply convert hundreds), so each thread keeps one per
// direction for as long as it runs; iconv descriptors are not shared between
// threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The descriptor in its initial shift state, whatever the last text left.
  iconv_t Fresh() const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

// One conversion with a fixed replacement for what the target cannot hold or
// the source does not form; `replaced` (when given) tells whether there was any.
std::string Convert(const Converter& converter, std::string_view in, std::string_view replacement,
                    int skipOnBad, bool* replaced = nullptr) {
  if (replaced) *replaced = false;
  std::string out;
  // CP932 holds the ASCII bytes as they are.
  if (IsAscii(in) || !converter.Ok()) {
    return std::string(in);
  }
  iconv_t cd = converter.Fresh();
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[512];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (rc != static_cast<size_t>(-1)) {
      continue;
    }
    if (errno == E2BIG) {
      continue;
    }
    // EILSEQ or EINVAL: replace and step over the offending bytes, but never
    // over a byte that cannot belong to them (it starts the next character).
    out.append(replacement);
    if (replaced) *replaced = true;
    size_t step = 1;
    if (skipOnBad > 1 && srcLeft >= 2 &&
        IsSjisLeadByte(static_cast<unsigned char>(*src)) &&
        IsSjisTrailByte(static_cast<unsigned char>(src[1]))) {
      step = 2;
    } else if (skipOnBad == 0) {
      // UTF-8 source: skip the lead byte and the continuation bytes it announces.
      unsigned char c = static_cast<unsigned char>(*src);
      size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      while (step < length && step < srcLeft &&
             (static_cast<unsigned char>(src[step]) & 0xC0) == 0x80) {
        ++step;
      }
    }
    src += step;
    srcLeft -= step;
  }
  return out;
}

const Converter& ToCp932() {
  thread_local const Converter toCp932("CP932", "UTF-8");
  return toCp932;
}

}  // namespace

std::string Sjis(std::string_view utf8) { return Convert(ToCp932(), utf8, "?", 0); }

std::optional<std::string> SjisExact(std::string_view utf8) {
  bool replaced = false;
  std::string out = Convert(ToCp932(), utf8, "?", 0, &replaced);
  if (replaced) return std::nullopt;
  return out;
}

static const Converter& FromCp932() {
  thread_local const Converter toUtf8("UTF-8", "CP932");
  return toUtf8;
}

std::string SjisToUtf8(std::string_view cp932) { return Convert(FromCp932(), cp932, "\xEF\xBF\xBD", 2); }

bool IsUtf8(std::string_view bytes) {
  // Into UTF-32, which holds every character: only malformed input is replaced.
  thread_local const Converter toUtf32("UTF-32LE", "UTF-8");
  bool replaced = false;
  Convert(toUtf32, bytes, "", 0, &replaced);
  return !replaced;
}

bool IsCp932(std::string_view bytes) {
  bool replaced = false;
  Convert(FromCp932(), bytes, "", 2, &replaced);
  return !replaced;
}

}  // namespace zecon
