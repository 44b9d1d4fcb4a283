/*
 * Tests the service book of one vehicle: the price line rule, the printed layout and the text
 * export. Printing goes through TGarvPrinter onto TRecordingCanvas, which keeps every drawn text
 * with its position, size and boldness, and the height of every rule. The fixture applies a fixed
 * configuration and builds a vehicle, an owner and four records of different kinds, listed by date
 * through view.rowOrder; TearDown restores the defaults. The export test writes through test file
 * systems and injected write faults, and reads the file back from cp1250.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "documents/PagePrinter.h"
#include "documents/ServiceBookOutput.h"
#include "settings/Config.h"
#include "storage/Codec.h"
#include "storage/DateTime.h"
#include "storage/IoFaults.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Every character 10 pixels wide, text 20 high; an A4-like page of
// 2100 × 2970 that never breaks in these tests.
class TRecordingCanvas : public ITextCanvas {
 public:
  // One drawn text with the font size and boldness in force when it was drawn.
  struct TItem {
    int x, y;
    std::string text;
    int size;
    bool bold;
  };
  int PageWidth() const override { return 2100; }
  int PageHeight() const override { return 29700; }
  // Width counts UTF-8 characters, so a Czech letter is 10 pixels like any other.
  int TextWidth(const std::string& t) const override { return 10 * static_cast<int>(Utf8Length(t)); }
  int TextHeight(const std::string&) const override { return 20; }
  void DrawText(int x, int y, const std::string& t) override {
    // Texts at y 29000 and below the page end are not recorded, so the assertions see only the
    // body.
    if (y < 29000) items.push_back({x, y, t, size, bold});  // not the page decoration
  }
  void DrawLine(int, int y, int, int) override { rules.push_back(y); }
  void SetFontSize(int p) override { size = p; }
  int FontSize() const override { return size; }
  void SetBold(bool b) override { bold = b; }
  // NewPage does nothing, so the texts of every page end up in one list.
  void NewPage() override {}

  // Returns the first item with exactly this text, or nullptr.
  const TItem* Find(const std::string& text) const {
    for (const TItem& i : items)
      if (i.text == text) return &i;
    return nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const TItem& i : items) t.push_back(i.text);
    return t;
  }

  std::vector<TItem> items;
  std::vector<int> rules;
  int size = 10;
  bool bold = false;
};

// The day of the month also sets the mileage, so day 10 gives 120010 km.
Tzaznam Record(int32_t kind, float labour, float material, int day) {
  Tzaznam r;
  InitRecord(r, 1, kind);
  r.db.km = 120000 + day;
  r.db.date = EncodeDate(2026, 3, day);
  r.db.priceWrk = labour;
  r.db.priceMat = material;
  return r;
}

class ServiceBookOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDefaults(config);
    config.taxpaid = true;
    config.taxrate = 21;
    config.invoicerounding = true;
    config.roundto = 1;
    config.currency = "kč";
    config.name = "Autoservis Novák";
    config.street = "Dlouhá 1";
    config.city = "Brno";
    config.postalCode = "602 00";
    config.phones = "541 000 000";
    // With no e-mail, ICQ or Skype, the footer's contact line stays empty.
    config.email = config.icq = config.skype = "";
    config.www = "www.servis.example";
    config.motto = "Spolehlivě a včas";
    ApplyConfig(config);

    InitVehicle(vehicle);
    vehicle.tag = "1B2 3456";
    vehicle.manufacturer = "Škoda";
    vehicle.model = "Octavia";
    vehicle.subtype = "Combi";
    vehicle.engine = "1.9 TDI";
    vehicle.year = 2004;
    vehicle.month = 5;
    vehicle.color = "zelená";
    vehicle.vin = "TMBGE61U";
    InitContactDefault(owner);
    owner.surname = "Řehoř";
    owner.firstName = "Jan";
    owner.street = "Hlavní 5";
    owner.city = "Brno";
    owner.phones = "777 123 456";
    owner.email = "jan@example.cz";

    Tzaznam done = Record(kKindDone, 1000, 500, 14);
    TActRecord work;
    work.text = "Výměna oleje";
    work.count = 1.5f;
    work.price = 400;
    TActRecord part;
    part.itemType = kItemMaterial;
    part.text = "Olejový filtr";
    part.count = 1;
    part.price = 100;
    done.description = EncodeActivities({work, part});
    done.material = "Olej 5W-30";
    // The indices are 0 done (day 14), 1 refuelling (day 10), 2 plan with labour -1 (day 20) and 3
    // order (day 2).
    records = {done, Record(kKindRefuel, 0, 1200, 10), Record(kKindPlan, -1, 0, 20), Record(kKindOrder, 200, 0, 2)};
    view.vehicle = &vehicle;
    view.owner = &owner;
    view.records = &records;
    view.rowOrder = {3, 1, 0, 2};  // by date
    view.selected = 0;
  }
  // The defaults are applied again so the next test does not inherit these settings.
  void TearDown() override {
    LoadDefaults(config);
    ApplyConfig(config);
  }

  TConfig config;
  Tautomobil vehicle;
  TContactRecord owner;
  AZaznamy records;
  TServiceBookView view;
};

}  // namespace

// For 1000 work and 500 material at 21 %, material is 605 and work 1210, so 1815. kFlagNoLaborVAT
// leaves work at 1000, giving 1605. Without tax the line reads 1500. With work at 100.30 the total
// 600.30 is rounded to 600,00 while the parts keep their decimals.
TEST_F(ServiceBookOutput, AmountRule) {
  Tzaznam r = Record(kKindDone, 1000, 500, 1);
  EXPECT_EQ(PriceLine(r.db, true, 21), "1815,00 kč (materiál 605,00 kč + práce 1210,00 kč)");
  r.db.flags = kFlagNoLaborVAT;
  EXPECT_EQ(PriceLine(r.db, true, 21), "1605,00 kč (materiál 605,00 kč + práce 1000,00 kč)");
  EXPECT_EQ(PriceLine(r.db, false, 21), "1500,00 kč (materiál 500,00 kč + práce 1000,00 kč)");
  r.db.flags = 0;
  r.db.priceWrk = 100.3f;
  EXPECT_EQ(PriceLine(r.db, false, 21), "600,00 kč (materiál 500,00 kč + práce 100,30 kč)");  // total rounded
}

TEST_F(ServiceBookOutput, PrintOutLayout) {
  TRecordingCanvas canvas;
  {
    // The block destroys the printer before the checks, so everything it draws on finishing is
    // recorded.
    TGarvPrinter printer(canvas, "Záznamy vozidla");
    PrintServiceBook(printer, canvas, view, false, config);
  }
  const TRecordingCanvas::TItem* title = canvas.Find("Záznamy vozidla");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->size, 20);
  // The title is 15 characters at 10 pixels, so 150 wide. Centred between 30 and 2070: 30 + 1020 -
  // 75 = 975.
  EXPECT_EQ(title->x, 30 * 1 + (2070 - 30) / 2 - 150 / 2);  // centred between the margins

  // The block: labels at 0.03 and 0.5, values at 0.15 and 0.6 of the width.
  for (auto [label, x] : {std::pair{"RZ:", 63}, {"Jméno:", 1050}, {"VIN kód:", 63}, {"e-mail:", 1050}}) {
    ASSERT_TRUE(canvas.Find(label)) << label;
    EXPECT_EQ(canvas.Find(label)->x, x) << label;
  }
  for (auto [value, x] : {std::pair{"1B2 3456", 315}, {"Řehoř, Jan", 1260}, {"Škoda Octavia Combi", 315},
                          {"5/2004", 315}, {"jan@example.cz", 1260}}) {
    ASSERT_TRUE(canvas.Find(value)) << value;
    EXPECT_EQ(canvas.Find(value)->x, x) << value;
  }

  // Rows in list order; refuelling and the plan without a price are left out.
  std::vector<std::string> dates;
  // Each date is the item drawn right after its "Datum:" label; the i + 1 bound keeps the lookup
  // inside the list.
  for (size_t i = 0; i + 1 < canvas.items.size(); ++i)
    if (canvas.items[i].text == "Datum:") dates.push_back(canvas.items[i + 1].text);
  // Only the order of day 2 and the work of day 14 are printed.
  EXPECT_EQ(dates, (std::vector<std::string>{"02.03.2026", "14.03.2026"}));
  EXPECT_TRUE(canvas.Find("1815,00 kč (materiál 605,00 kč + práce 1210,00 kč)"));

  // The activity list with its value columns right-aligned before the stops.
  const TRecordingCanvas::TItem* count = canvas.Find("počet");
  ASSERT_TRUE(count);
  // "počet" is 50 wide and ends one pixel before the stop at 1680.
  EXPECT_EQ(count->x + 50, 1680 - 1);
  const TRecordingCanvas::TItem* work = canvas.Find("Výměna oleje");
  ASSERT_TRUE(work);
  EXPECT_TRUE(canvas.Find("    Olejový filtr"));
  // 1.5 hours is shown as 1:30.
  EXPECT_TRUE(canvas.Find("1:30"));
  // 1.5 × 400 = 600, times 1.21 gives 726.
  EXPECT_TRUE(canvas.Find("726,00"));  // 1.5 h × 400 with VAT
  EXPECT_TRUE(canvas.Find("Olej 5W-30"));

  // The footer: no contact line without e-mail, ICQ or skype; the motto bold.
  const std::vector<std::string> texts = canvas.Texts();
  // The footer runs from the tax notice to the last drawn text.
  auto at = std::find(texts.begin(), texts.end(), "Nelze použít jako daňový doklad.");
  ASSERT_NE(at, texts.end());
  EXPECT_EQ(std::vector<std::string>(at, texts.end()),
            (std::vector<std::string>{"Nelze použít jako daňový doklad.", "Autoservis Novák, Dlouhá 1, Brno 602 00",
                                      "tel. 541 000 000", "www.servis.example", "Spolehlivě a včas",
                                      "Vytvořeno programem \"Garvel\" - https://garvel.example ... softwarové "
                                      "vybavení autoservisů",
                                      "Stáhněte si zákaznickou verzi programu z adresy "
                                      "https://garvel.example/zakaznicka-verze/"}));
  EXPECT_TRUE(canvas.Find("Spolehlivě a včas")->bold);
  EXPECT_FALSE(canvas.Find("tel. 541 000 000")->bold);
  EXPECT_FALSE(canvas.items.back().bold);
  // The contact line's place: one line step more between phones and www.
  EXPECT_EQ(canvas.Find("www.servis.example")->y - canvas.Find("tel. 541 000 000")->y, 2 * 25);
}

// Long names and texts stay on the paper: the owner's name is cut like the
// left values, a description written as text continues on the next lines
// before the quantity column, the material within the margins, and a long
// workshop line of the footer is broken into centred lines. Nothing of the
// description or the material is lost.
TEST_F(ServiceBookOutput, LongTextsStayOnThePage) {
  TRecordingCanvas canvas;
  owner.surname = "Vlčková-Nepomucká-Hradečná-Šťastná-Přemyslovská-Žluťoučká";
  owner.firstName = "Josefína Marie Anastázie Bohumila Kateřina Ludmila Františka";
  std::string description, material;
  for (int i = 0; i < 12; ++i) description += "Výměna brzdových destiček vpředu " + std::to_string(i) + "; ";
  for (int i = 0; i < 12; ++i) material += "Kabinový filtr a stěrače " + std::to_string(i) + ", ";
  Tzaznam text = Record(kKindDone, 4050, 3508, 19);
  text.description = description;
  text.material = material;
  records = {text};
  view.rowOrder = {0};
  config.name = "Autoservis Dvořák & synové, opravy osobních, užitkových a nákladních vozidel, pneuservis a "
                "myčka s.r.o.";
  config.street = "Průmyslová 1234/56";
  {
    TGarvPrinter printer(canvas, "Záznamy vozidla");
    PrintServiceBook(printer, canvas, view, false, config);
  }
  // Every text, cut, wrapped or centred, must lie within the 2100-pixel page.
  for (const TRecordingCanvas::TItem& item : canvas.items) {
    EXPECT_GE(item.x, 0) << item.text;
    EXPECT_LE(item.x + canvas.TextWidth(item.text), 2100) << item.text;
  }
  const TRecordingCanvas::TItem* name = nullptr;
  for (const TRecordingCanvas::TItem& item : canvas.items)
    if (item.x == 1260 && item.text.rfind("Vlčková", 0) == 0) name = &item;
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text.substr(name->text.size() - 3), "...");

  // The pieces between the header and "Materiál:" are the description; those
  // after it up to the rule are the material.
  const std::vector<std::string> texts = canvas.Texts();
  const auto header = std::find(texts.begin(), texts.end(), "cena");
  const auto materialLabel = std::find(texts.begin(), texts.end(), "Materiál:");
  const auto footer = std::find(texts.begin(), texts.end(), "Nelze použít jako daňový doklad.");
  ASSERT_TRUE(header != texts.end() && materialLabel != texts.end() && footer != texts.end());
  std::string printedDescription, printedMaterial;
  for (auto it = header + 1; it != materialLabel; ++it) {
    printedDescription += *it;
    EXPECT_LE(canvas.Find(*it)->x + canvas.TextWidth(*it), 1407) << *it;  // before "počet"
  }
  for (auto it = materialLabel + 1; it != footer; ++it) printedMaterial += *it;
  // The pieces joined together give back the description exactly, spaces at the breaks included,
  // so wrapping loses nothing.
  EXPECT_EQ(printedDescription, description);
  EXPECT_EQ(printedMaterial, material);
  // More than one piece between the material label and the footer means the material wrapped.
  EXPECT_GT(footer - materialLabel, 2);  // the material took several lines

  // The workshop line: several centred lines that together say it all.
  std::string workshop;
  // The footer lines before the phone line are joined with single spaces and must equal the
  // workshop line, so it was broken only at spaces.
  for (auto it = footer + 1; it != texts.end() && it->rfind("tel. ", 0) != 0; ++it)
    workshop += (workshop.empty() ? "" : " ") + *it;
  EXPECT_EQ(workshop, config.name + ", " + config.street + ", " + config.city + " " + config.postalCode);
}

// With the flag set, only the selected record is printed: index 3, the order of day 2.
TEST_F(ServiceBookOutput, PrintOutOfTheSelectedRow) {
  TRecordingCanvas canvas;
  view.selected = 3;
  {
    TGarvPrinter printer(canvas, "Záznamy vozidla");
    PrintServiceBook(printer, canvas, view, true, config);
  }
  const std::vector<std::string> texts = canvas.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Datum:"), 1);
  EXPECT_TRUE(canvas.Find("02.03.2026"));
  EXPECT_FALSE(canvas.Find("14.03.2026"));
}

// Only the first three records are kept and listed as refuelling, work and plan. The export is
// written in cp1250 with CRLF line ends and then opened on the desktop. The refuelling's 1200 of
// material becomes 1452 with tax, and the plan shows a placeholder instead of a price.
TEST_F(ServiceBookOutput, TextExport) {
  TTestFileSystems files;
  TRecordingDesktop desktop;
  TRecordingNotifier notifier;
  vehicle.comments = "Tažné zařízení";
  records.resize(3);
  view.rowOrder = {1, 0, 2};
  ASSERT_TRUE(ExportServiceBookText(view, config));
  ASSERT_EQ(desktop.documents, std::vector<std::string>{files.dir / "tmp.txt"});
  const std::string text = Cp1250ToUtf8(ReadFileBytes(files.dir / "tmp.txt"));
  const std::string rule(48, '-');
  const std::string expected =
      "Řehoř, Jan\r\nHlavní 5\r\nBrno\r\n777 123 456\r\njan@example.cz\r\n\r\n"
      "1B2 3456\r\nŠkoda Octavia Combi\r\n1.9 TDI\r\n5/2004\r\nzelená\r\nTMBGE61U\r\n\r\n" +
      rule + "\r\n\r\nTažné zařízení\r\n\r\n" + rule + "\r\n\r\n" +
      // The refuelling: every kind is listed.
      "Záznam č. 1, datum:\r\n10.03.2026\r\n\r\nStav km:\r\n120010\r\n\r\nCena:\r\n"
      "1452,00 kč (materiál 1452,00 kč + práce 0,00 kč)\r\n\r\n\r\n" + rule + "\r\n\r\n" +
      "Záznam č. 2, datum:\r\n14.03.2026\r\n\r\nStav km:\r\n120014\r\n\r\nCena:\r\n"
      "1815,00 kč (materiál 605,00 kč + práce 1210,00 kč)\r\n\r\n"
      "Popis:\r\nVýměna oleje\r\n    Olejový filtr\r\n\r\n\r\nMateriál:\r\nOlej 5W-30\r\n\r\n\r\n" + rule +
      "\r\n\r\n" +
      "Záznam č. 3, datum:\r\n20.03.2026\r\n\r\nStav km:\r\n120020\r\n\r\n<plánovaný servis>\r\n\r\n\r\n" + rule +
      "\r\n\r\n";
  EXPECT_EQ(text, expected);

  // A disk that fills up after 100 bytes: told, nothing opened, and the
  // earlier export stays whole.
  desktop.documents.clear();
  {
    // The fault lets 100 bytes through and then fails. The export reports an error, opens nothing,
    // keeps the earlier file whole and leaves no .tmp file behind.
    TIoFaultsForTests full({{files.dir / "", TIoFaultKind::WriteAfter, 100}});
    EXPECT_FALSE(ExportServiceBookText(view, config));
  }
  EXPECT_TRUE(desktop.documents.empty());
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Soubor \"" + files.dir / "tmp.txt" + "\" nelze zapsat.");
  EXPECT_EQ(Cp1250ToUtf8(ReadFileBytes(files.dir / "tmp.txt")), expected);
  EXPECT_FALSE(PathExists(files.dir / "tmp.txt.tmp"));

  // A folder that cannot be written at all: the same.
  {
    // A fault with no kind given makes every write into the folder fail.
    TIoFaultsForTests locked({{files.dir / ""}});
    EXPECT_FALSE(ExportServiceBookText(view, config));
  }
  EXPECT_TRUE(desktop.documents.empty());
  EXPECT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(Cp1250ToUtf8(ReadFileBytes(files.dir / "tmp.txt")), expected);
}
