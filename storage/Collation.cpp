#include "storage/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/Log.h"
#include "storage/SharedLibrary.h"

// ICU's headers rename every function with the library's major version
// (ucol_open is ucol_open_72 in ICU 72), and Debian names the library files
// by it too: both names are taken from the headers the build sees, so a new
// ICU needs a rebuild and nothing else.
#define GARVEL_ICU_NAME_TEXT(x) #x
#define GARVEL_ICU_NAME(x) GARVEL_ICU_NAME_TEXT(x)

namespace {

constexpr const char* kI18nSoname = "libicui18n.so." GARVEL_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);
constexpr const char* kCommonSoname = "libicuuc.so." GARVEL_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);

struct TIcu {
  decltype(&ucol_open) open;
  decltype(&ucol_close) close;
  decltype(&ucol_setStrength) setStrength;
  decltype(&ucol_strcollUTF8) strcollUTF8;
  decltype(&ucol_getSortKey) getSortKey;
  decltype(&u_strFromUTF8WithSub) fromUTF8;
};

struct TLoaded {
  TIcu api{};
  std::string error;
};

TLoaded Load() {
  TLoaded l;
  TSharedLibrary common(kCommonSoname, "ICU");
  common.Bind(GARVEL_ICU_NAME(u_strFromUTF8WithSub), l.api.fromUTF8);
  TSharedLibrary i18n(kI18nSoname, "ICU");
  i18n.Bind(GARVEL_ICU_NAME(ucol_open), l.api.open);
  i18n.Bind(GARVEL_ICU_NAME(ucol_close), l.api.close);
  i18n.Bind(GARVEL_ICU_NAME(ucol_setStrength), l.api.setStrength);
  i18n.Bind(GARVEL_ICU_NAME(ucol_strcollUTF8), l.api.strcollUTF8);
  i18n.Bind(GARVEL_ICU_NAME(ucol_getSortKey), l.api.getSortKey);
  l.error = !common.Ok() ? common.Error() : i18n.Error();
  return l;
}

const TLoaded& Loaded() {
  static const TLoaded loaded = Load();  // once, whichever thread comes first
  return loaded;
}

const TIcu* Icu(std::string* why) {
  if (LibraryMissingForTests(kI18nSoname, "ICU", why) || LibraryMissingForTests(kCommonSoname, "ICU", why))
    return nullptr;
  const TLoaded& loaded = Loaded();
  if (!loaded.error.empty()) {
    if (why) *why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

struct TCollator {
  const TIcu* icu = nullptr;
  UCollator* collator = nullptr;
  ~TCollator() {
    if (collator) icu->close(collator);
  }
};

// A collator is not safe to share between threads for every call: one per
// thread. Null when ICU is missing or has neither the Czech nor the root
// collation.
const TCollator* Czech(std::string* why) {
  const TIcu* icu = Icu(why);
  if (!icu) return nullptr;
  thread_local TCollator czech = [icu] {
    TCollator c;
    c.icu = icu;
    UErrorCode status = U_ZERO_ERROR;
    c.collator = icu->open("cs_CZ", &status);
    if (U_FAILURE(status)) {
      if (c.collator) icu->close(c.collator);
      status = U_ZERO_ERROR;
      c.collator = icu->open("", &status);  // the root order still ignores case
    }
    if (U_FAILURE(status)) {
      if (c.collator) icu->close(c.collator);
      c.collator = nullptr;
      return c;
    }
    icu->setStrength(c.collator, UCOL_SECONDARY);  // letter case does not count
    return c;
  }();
  if (!czech.collator) {
    if (why) *why = "knihovna ICU nemá českou abecedu";
    return nullptr;
  }
  return &czech;
}

const TCollator* CzechOrLogged() {
  std::string why;
  const TCollator* c = Czech(&why);
  if (!c) {
    static std::once_flag told;
    std::call_once(told, [&why] {
      LogTrace(1, "Texty se řadí podle kódů znaků, ne podle české abecedy: " + why);
    });
  }
  return c;
}

int32_t Length(std::string_view s) {
  return static_cast<int32_t>(std::min<size_t>(s.size(), static_cast<size_t>(INT32_MAX)));
}

}  // namespace

std::string CzechSortKey(std::string_view utf8) {
  const TCollator* c = CzechOrLogged();
  if (!c) return std::string(utf8);  // byte order: memcmp of the texts themselves
  // To UTF-16 as ICU's own UTF-8 paths read it: a malformed byte counts as
  // U+FFFD, so damaged text still sorts and never stops the sort.
  UChar small[256];
  std::vector<UChar> big;
  UChar* text = small;
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  c->icu->fromUTF8(small, 256, &length, utf8.data(), Length(utf8), 0xFFFD, nullptr, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    big.resize(static_cast<size_t>(length));
    text = big.data();
    status = U_ZERO_ERROR;
    c->icu->fromUTF8(text, length, &length, utf8.data(), Length(utf8), 0xFFFD, nullptr, &status);
  }
  if (U_FAILURE(status)) return std::string(utf8);
  uint8_t buf[512];
  const int32_t n = c->icu->getSortKey(c->collator, text, length, buf, sizeof buf);
  if (n <= 0) return std::string();
  if (n <= static_cast<int32_t>(sizeof buf)) return std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n - 1));
  std::string key(static_cast<size_t>(n), '\0');
  c->icu->getSortKey(c->collator, text, length, reinterpret_cast<uint8_t*>(key.data()), n);
  key.pop_back();  // the terminating zero
  return key;
}

int CzechCompare(std::string_view a, std::string_view b) {
  if (const TCollator* c = CzechOrLogged()) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->icu->strcollUTF8(c->collator, a.data(), Length(a), b.data(), Length(b), &status);
    if (U_SUCCESS(status)) return r;
  }
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

bool CzechCollationAvailable(std::string* why) { return Czech(why) != nullptr; }

const char* CollationLibrarySoname() { return kI18nSoname; }
