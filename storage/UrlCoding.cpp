/*
 * Converts texts to and from web-address form over their Windows-1250 bytes. Encoding first turns
 * the UTF-8 text into Windows-1250, so each Czech letter becomes a single %XX code. Decoding turns
 * the text into Windows-1250, rebuilds the bytes from the codes, and converts the result back to
 * UTF-8.
 */
#include "storage/UrlCoding.h"

#include "storage/Codec.h"
#include "storage/TextUtils.h"

std::string URLEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : Utf8ToCp1250(text)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') out.push_back('+');
    else if (c == '-' || c == '.' || c == '@' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
             (c >= 'a' && c <= 'z'))
      out.push_back(ch);
    else {
      out.push_back('%');
      // High half of the byte first, then the low half: byte 0x8A becomes "%8A".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string URLDecode(std::string_view utf8) {
  const std::string text = Utf8ToCp1250(utf8);
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only a "%" with two hexadecimal digits is a code; anything else would
    // put a NUL byte into a stored text.
    if (c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
      // Both digits are already checked, so HexValue reads exactly one byte: "%4a" gives 0x4A. The
      // index then skips the two digits.
      bytes.push_back(static_cast<char>(HexValue(std::string_view(text).substr(i + 1, 2)) & 0xFF));
      i += 2;
    } else if (c == '+') {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  // The decoded bytes are Windows-1250, so they are converted back to the UTF-8 that is kept in
  // memory.
  return Cp1250ToUtf8(bytes);
}
