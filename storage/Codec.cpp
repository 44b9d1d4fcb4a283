#include "storage/Codec.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

struct Cp1250Tables {
  std::array<char32_t, 256> toUnicode{};
  std::array<std::array<char, 4>, 256> utf8{};  // length byte, then up to 3 UTF-8 bytes
  std::array<std::array<char, 4>, 256> utf8Bytes{};  // the same bytes without the length, zero-padded
  std::array<unsigned char, 256> upper{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;
};

// The code points of bytes 0x80..0xFF. Windows-1250 has not changed since
// 1998; kept here rather than asked of the C library's converter at every
// start, which loads two converter modules, and without which every
// accented letter would silently become a C1 control.
constexpr char32_t kHighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// The capital of a byte's letter where the code page holds it; the byte
// itself otherwise (ß, µ and the signs have none here).
unsigned char UpperOf(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 0x20);
  // à..þ sit 0x20 above their capitals, as in Latin-1; ÷ (0xF7) and ˙ (0xFF)
  // are no letters.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 0x20);
  switch (b) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // ś
    case 0x9D: return 0x8D;  // ť
    case 0x9E: return 0x8E;  // ž
    case 0x9F: return 0x8F;  // ź
    case 0xB3: return 0xA3;  // ł
    case 0xB9: return 0xA5;  // ą
    case 0xBA: return 0xAA;  // ş
    case 0xBE: return 0xBC;  // ľ
    case 0xBF: return 0xAF;  // ż
    default: return b;
  }
}

Cp1250Tables BuildTables() {
  Cp1250Tables t;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = b < 0x80 ? static_cast<char32_t>(b) : kHighHalf[b - 0x80];
    t.toUnicode[b] = cp;
    t.fromUnicode.emplace(cp, static_cast<unsigned char>(b));
    std::string seq;
    AppendUtf8(seq, cp);
    t.utf8[b][0] = static_cast<char>(seq.size());
    for (size_t k = 0; k < seq.size() && k < 3; ++k) t.utf8[b][k + 1] = t.utf8Bytes[b][k] = seq[k];
    t.upper[b] = UpperOf(static_cast<unsigned char>(b));
  }
  return t;
}

const Cp1250Tables& Tables() {
  static const Cp1250Tables tables = BuildTables();
  return tables;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD marker
// (0xFFFFFFFF) for an invalid byte, consuming that byte only.
constexpr char32_t kInvalid = 0xFFFFFFFFu;

char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  int len = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
  else { ++i; return kInvalid; }
  if (i + len > s.size()) { ++i; return kInvalid; }
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) { ++i; return kInvalid; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Reject overlong forms, surrogates and values past U+10FFFF.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kInvalid; }
  i += len;
  return cp;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8ToCp1250(std::string_view utf8) {
  const Cp1250Tables& t = Tables();
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) { out.push_back(static_cast<char>(c)); ++i; continue; }
    char32_t cp = NextCodePoint(utf8, i);
    auto it = cp == kInvalid ? t.fromUnicode.end() : t.fromUnicode.find(cp);
    out.push_back(it == t.fromUnicode.end() ? '?' : static_cast<char>(it->second));
  }
  return out;
}

std::string Cp1250ToUtf8(std::string_view bytes) {
  const Cp1250Tables& t = Tables();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  // Whole blobs pass through here when a database is loaded, so this avoids
  // a branch per byte: ASCII goes eight bytes at a time, and every other
  // byte stores four bytes from the table and advances by its length (at
  // most three, so the text gets three spare bytes, cut off at the end).
  size_t high = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    // One bit per high byte, summed by the multiplication into the top byte.
    high += static_cast<size_t>((((word & 0x8080808080808080ULL) >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) high += in[i] >> 7;
  std::string out(n + 2 * high + 3, '\0');
  char* p = out.data();
  auto one = [&](unsigned char c) {
    std::memcpy(p, t.utf8Bytes[c].data(), 4);
    p += t.utf8[c][0];
  };
  for (i = 0; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    if ((word & 0x8080808080808080ULL) == 0) {
      std::memcpy(p, in + i, 8);
      p += 8;
      continue;
    }
    for (size_t k = 0; k < 8; ++k) one(in[i + k]);
  }
  for (; i < n; ++i) one(in[i]);
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

char32_t Cp1250ToUnicode(unsigned char byte) { return Tables().toUnicode[byte]; }

int UnicodeToCp1250(char32_t codePoint) {
  const Cp1250Tables& t = Tables();
  auto it = t.fromUnicode.find(codePoint);
  return it == t.fromUnicode.end() ? -1 : it->second;
}

unsigned char Cp1250Upper(unsigned char byte) { return Tables().upper[byte]; }

size_t Utf8Length(std::string_view utf8) {
  size_t n = 0, i = 0;
  while (i < utf8.size()) { NextCodePoint(utf8, i); ++n; }
  return n;
}

std::string Utf8Prefix(std::string_view utf8, size_t maxChars) {
  size_t n = 0, i = 0;
  while (i < utf8.size() && n < maxChars) { NextCodePoint(utf8, i); ++n; }
  return std::string(utf8.substr(0, i));
}
