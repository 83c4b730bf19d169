#include "text/Cp932.h"

#include <iconv.h>

#include <cerrno>

namespace zecon {
namespace {

// An open conversion of one direction. Opening one costs more than most
// conversions, so each thread keeps one per direction (iconv descriptors are
// not shared between threads).
class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Descriptor() {
    if (valid()) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One conversion with a fixed replacement for what the target cannot hold or
// the source does not form.
std::string Convert(const Descriptor& descriptor, std::string_view in, std::string_view replacement,
                    int skipOnBad) {
  // CP932 holds the ASCII bytes as they are.
  if (IsAscii(in) || !descriptor.valid()) return std::string(in);
  iconv_t cd = descriptor.get();
  // From the initial state, whatever the last conversion ended in.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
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
  return out;
}

}  // namespace

std::string Sjis(std::string_view utf8) {
  thread_local const Descriptor toCp932("CP932", "UTF-8");
  return Convert(toCp932, utf8, "?", 0);
}

std::string SjisToUtf8(std::string_view cp932) {
  thread_local const Descriptor toUtf8("UTF-8", "CP932");
  return Convert(toUtf8, cp932, "\xEF\xBF\xBD", 2);
}

}  // namespace zecon
