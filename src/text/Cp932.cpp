#include "text/Cp932.h"

#include <iconv.h>

#include <cerrno>

namespace zecon {
namespace {

// One conversion with a fixed replacement for what the target cannot hold or
// the source does not form. iconv descriptors are not shared between threads.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, int skipOnBad) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return std::string(in);
  }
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
    // EILSEQ or EINVAL: replace and step over the offending bytes.
    out.append(replacement);
    size_t step = 1;
    if (skipOnBad > 1 && srcLeft >= 2 &&
        IsSjisLeadByte(static_cast<unsigned char>(*src))) {
      step = 2;
    } else if (skipOnBad == 0) {
      // UTF-8 source: skip the whole sequence.
      unsigned char c = static_cast<unsigned char>(*src);
      step = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (step > srcLeft) step = srcLeft;
    }
    src += step;
    srcLeft -= step;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Sjis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", 0); }

std::string SjisToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 2);
}

}  // namespace zecon
