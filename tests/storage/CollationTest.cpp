#include <gtest/gtest.h>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/Collation.h"
#include "storage/SharedLibrary.h"

namespace {

// Words in Czech alphabetical order: CH after H, the letters with a háček
// after their plain ones, a long vowel only after its short one where the
// rest is equal, letter case not counted.
const std::vector<std::string> kCzechOrder = {
    "cesta", "cukr", "čaj", "Čech", "dal", "dál", "dam", "hora", "hrad", "chata", "chrám", "ihned",
    "rada", "ryba", "řeka", "sova", "šátek", "Tábor", "úl", "zima", "žába", "Žďár"};

// ICU's own collator through its C++ interface, as the order was made before
// the library was loaded on demand: keys must come out byte for byte the same.
std::string ReferenceKey(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("cs", "CZ"), status));
  EXPECT_TRUE(U_SUCCESS(status) && c);
  if (!c) return {};
  c->setStrength(icu::Collator::SECONDARY);
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  const int32_t n = c->getSortKey(s, nullptr, 0);
  std::string key(static_cast<size_t>(n), '\0');
  c->getSortKey(s, reinterpret_cast<uint8_t*>(key.data()), n);
  key.pop_back();
  return key;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Sorting by CzechCompare and by the keys' byte order gives `expected`, and
// the two agree on every pair (a sort by keys and a sort by comparisons must
// never disagree on the same list).
void ExpectOrder(const std::vector<std::string>& expected) {
  std::vector<std::string> words = expected;
  std::shuffle(words.begin(), words.end(), std::mt19937(7));
  std::vector<std::string> byCompare = words, byKey = words;
  std::stable_sort(byCompare.begin(), byCompare.end(),
                   [](const std::string& a, const std::string& b) { return CzechCompare(a, b) < 0; });
  std::stable_sort(byKey.begin(), byKey.end(),
                   [](const std::string& a, const std::string& b) { return CzechSortKey(a) < CzechSortKey(b); });
  EXPECT_EQ(byCompare, expected);
  EXPECT_EQ(byKey, expected);
  for (const std::string& a : words)
    for (const std::string& b : words) {
      const std::string ka = CzechSortKey(a), kb = CzechSortKey(b);
      EXPECT_EQ(Sign(CzechCompare(a, b)), ka < kb ? -1 : kb < ka ? 1 : 0) << a << " / " << b;
    }
}

}  // namespace

TEST(Collation, CzechOrderAsBefore) {
  ASSERT_TRUE(CzechCollationAvailable());
  ExpectOrder(kCzechOrder);
  // Letter case alone does not order; a long vowel does.
  for (const auto& [a, b, sign] : std::vector<std::tuple<std::string, std::string, int>>{
           {"Chata", "chata", 0}, {"ŽÁBA", "žába", 0}, {"ŘEKA", "řeka", 0}, {"", "", 0}, {"", "a", -1},
           {"hrad", "chata", -1}, {"cukr", "čaj", -1}, {"dal", "dál", -1}, {"dál", "dam", -1}, {"zima", "Žďár", -1}})
    EXPECT_EQ(Sign(CzechCompare(a, b)), sign) << a << " / " << b;

  // Byte for byte the keys of the collator the program used before, also for
  // malformed UTF-8, a text with a zero byte and one whose key outgrows the
  // short buffers.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += "Čeřovský Žďár ";
  std::vector<std::string> texts = kCzechOrder;
  texts.insert(texts.end(), {"", std::string("ab\0cd", 5), "bad \xC5 end", "\xFF\xFE", longText});
  for (const std::string& t : texts) EXPECT_EQ(CzechSortKey(t), ReferenceKey(t)) << t.substr(0, 40);
  EXPECT_GT(CzechSortKey(longText).size(), 512u);
  EXPECT_EQ(CzechCompare(longText, longText + "a"), -1);
}

// Without ICU the texts are ordered by their bytes: nothing is merged
// (letter case then counts) and keys and comparisons still agree.
TEST(Collation, WithoutIcuTextsAreOrderedByTheirBytes) {
  TMissingLibrariesForTests missing({CollationLibrarySoname()});
  std::string why;
  EXPECT_FALSE(CzechCollationAvailable(&why));
  EXPECT_EQ(why.rfind("knihovnu ICU nelze načíst: ", 0), 0u) << why;
  EXPECT_NE(CollationLibrarySoname(), std::string());
  std::vector<std::string> bytes = kCzechOrder;
  std::sort(bytes.begin(), bytes.end());
  EXPECT_LT(CzechCompare("chata", "hrad"), 0);  // Czech order would put CH after H
  EXPECT_NE(CzechCompare("Chata", "chata"), 0);
  EXPECT_EQ(CzechSortKey("Žďár"), "Žďár");
  ExpectOrder(bytes);
}
