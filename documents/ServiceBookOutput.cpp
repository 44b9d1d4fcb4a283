/*
 * Produces a vehicle's service book in two forms: a print-out drawn on a `TGarvPrinter` and a
 * plain-text export written to "tmp.txt". Both forms take their rows from `Rows` and their prices
 * from `PriceLine`, which builds on `RecordAmounts`, so the two agree on figures. The print-out
 * draws, in order, the title, the vehicle and owner block, the printed records and the workshop
 * footer. The text export builds the same content as lines in `ServiceBookTextLines`, then
 * `ExportServiceBookText` joins them, writes the file and opens it. The font size and bold state
 * live on the canvas, so each change is set back after use.
 */
#include "documents/ServiceBookOutput.h"

#include "documents/PagePrinter.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "settings/MakerAddresses.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"

namespace {

const char* const kTitle = "Záznamy vozidla";
// Separator line of 48 dashes; it closes the header and each record in the text export.
const std::string kTextRule(48, '-');

// A null owner yields an empty name, so the block row still prints its label.
std::string OwnerName(const TContactRecord* owner) { return owner ? CustomerDisplayName(*owner) : ""; }

// Joins the non-empty parts with single blanks: "Škoda", "Octavia", "" gives "Škoda Octavia", with
// no trailing blank.
std::string MakeModelSubtype(const Tautomobil& v) {
  std::string text;
  for (const std::string* part : {&v.manufacturer, &v.model, &v.subtype}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  return text;
}

// A negative reading means none was entered; 12345 becomes "12.345" if `DotInteger` groups with
// dots.
std::string KmText(int32_t km) { return km < 0 ? "nezadáno" : DotInteger(km); }

// Only records with a non-negative labour price and one of these four kinds reach the print-out.
// The text export does not use this filter.
bool Printed(const TzaznamDb& d) {
  return d.priceWrk >= 0 &&
         (d.kind == kKindDone || d.kind == kKindOrder || d.kind == kKindPlan || d.kind == kKindPlanNoWarn);
}

// Returns indexes into `view.records`, dropping any that are out of range. With null records the
// count is 0, so the result is empty and later indexing is never reached.
std::vector<size_t> Rows(const TServiceBookView& view, bool selectedOnly) {
  const size_t count = view.records ? view.records->size() : 0;
  std::vector<size_t> rows;
  if (selectedOnly) {
    // A selection of -1 or one beyond the records gives no rows.
    if (view.selected >= 0 && static_cast<size_t>(view.selected) < count) rows.push_back(static_cast<size_t>(view.selected));
    return rows;
  }
  for (size_t i : view.rowOrder)
    if (i < count) rows.push_back(i);
  return rows;
}

// One row of the vehicle and owner block: two label and value pairs.
void BlockRow(TGarvPrinter& p, ITextCanvas& canvas, const char* leftLabel, const std::string& leftValue,
              const char* rightLabel, const std::string& rightValue) {
  p.MoveToFraction(0.03);
  p.PrintText(leftLabel);
  p.MoveToFraction(0.15);
  // The left value is cut to 35% of the page width, the gap between the 0.15 and 0.5 columns.
  p.PrintText(p.FitText(leftValue, static_cast<int>(canvas.PageWidth() * 0.35)));
  p.MoveToFraction(0.5);
  p.PrintText(rightLabel);
  p.MoveToFraction(0.6);
  // Cut like the left value: a long owner name would run off the page.
  p.PrintText(p.FitText(rightValue, p.RightMargin() - static_cast<int>(canvas.PageWidth() * 0.6)));
  p.NewLine();
  p.NewLine();
}

// Text that may be longer than a line (a description written as text, the
// material): continued on the next lines within `toFraction` of the page
// instead of running off its edge.
void PrintWrapped(TGarvPrinter& p, const std::string& text, float toFraction) {
  // Wrapping and tab stops are reset afterwards, so later prints go back to single unwrapped
  // lines.
  p.SetTabStops({0, toFraction});
  p.SetWrap(true);
  p.PrintText(text);
  p.SetWrap(false);
  p.SetTabStops({});
}

// A centred footer line; one wider than the text area is broken at blanks
// into several centred lines, a single word too wide for a line is cut.
void PrintCentred(TGarvPrinter& p, ITextCanvas& canvas, const std::string& text) {
  const int width = p.RightMargin() - p.LeftMargin();
  if (canvas.TextWidth(text) <= width) {
    p.PrintLine(text, true);
    return;
  }
  std::string line;
  size_t start = 0;
  // Splits on blanks; `<=` lets the final word be handled after the last blank, because `find`
  // returns npos there and `end` becomes the text size.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    // The first word of a line is always taken, even if too wide, so `FitText` cuts it instead of
    // the loop printing empty lines. For example, with width 100 and words of widths 40, 50 and
    // 30, "w1 w2" fits and is printed, then "w3" starts the next line.
    if (line.empty() || canvas.TextWidth(longer) <= width) {
      line = longer;
    } else {
      p.PrintLine(p.FitText(line, width), true);
      line = word;
    }
    start = end + 1;
  }
  if (!line.empty()) p.PrintLine(p.FitText(line, width), true);
}

void PrintRecord(TGarvPrinter& p, const Tzaznam& r, const TConfig& c) {
  const TzaznamDb& d = r.db;
  p.MoveToFraction(0.03);
  p.PrintText("Datum:");
  p.MoveToFraction(0.15);
  p.PrintText(DateText(RecordDate(d)));
  p.MoveToFraction(0.5);
  p.PrintText("Stav km:");
  p.MoveToFraction(0.6);
  p.PrintText(KmText(d.km));
  p.NewLine();
  p.MoveToFraction(0.03);
  p.PrintText("Cena:");
  p.MoveToFraction(0.15);
  p.PrintText(PriceLine(d, c.taxpaid, c.taxrate));
  p.NewLine();
  p.NewLine();
  if (!r.description.empty()) {
    // Stops at 0, 0.67, 0.8 and 0.9 of the page hold the description, quantity, unit price and
    // price columns; stops 1 to 3 are set right-aligned.
    p.SetTabStops({0, 0.67f, 0.8f, 0.9f, 1.0f});
    for (size_t stop = 1; stop <= 3; ++stop) p.SetTabAlignment(stop, 1);  // right-aligned columns
    p.PrintText("Popis\tpočet\tcena/ks\tcena");
    p.NewLine();
    // A long activity (or a description written as text) continues on the
    // next line before the quantity column instead of running over it.
    p.SetWrap(true);
    p.PrintText(FormatActivities(d.kind, d.flags, r.description, 4, "\r\n", "\r\n", '\t',
                                 ServiceBookVat(c.taxpaid, c.taxrate)));
    p.SetWrap(false);
    p.SetTabStops({});
  }
  if (!r.material.empty()) {
    p.PrintLine("Materiál:", false);
    // Wraps the material within the right margin, given as a fraction of the page width.
    PrintWrapped(p, r.material, static_cast<float>(p.RightMargin()) / static_cast<float>(p.PageWidth()));
  }
  p.NewLine();
  p.PrintRule(0, 1);
}

void PrintFooter(TGarvPrinter& p, ITextCanvas& canvas, const TConfig& c) {
  p.PrintLine("Nelze použít jako daňový doklad.", true);
  // Each footer line goes through `PrintCentred`, so a long address breaks at blanks instead of
  // being cut.
  PrintCentred(p, canvas, c.name + ", " + c.street + ", " + c.city + " " + c.postalCode);
  PrintCentred(p, canvas, "tel. " + c.phones);
  std::string contacts;
  // Empty settings drop out together with their prefix; with only e-mail and skype set the line
  // reads "e-mail: …, skype: …".
  for (const std::string& part : {c.email.empty() ? "" : "e-mail: " + c.email, c.icq.empty() ? "" : "ICQ#" + c.icq,
                                  c.skype.empty() ? "" : "skype: " + c.skype}) {
    if (part.empty()) continue;
    if (!contacts.empty()) contacts += ", ";
    contacts += part;
  }
  PrintCentred(p, canvas, contacts);
  if (!c.www.empty()) PrintCentred(p, canvas, c.www);
  if (!c.motto.empty()) {
    p.NewLine();
    // Bold is switched on only for the motto and off again, so the lines that follow print
    // normally.
    canvas.SetBold(true);
    PrintCentred(p, canvas, c.motto);
    canvas.SetBold(false);
  }
  p.NewLine();
  p.PrintLine(CreatedByLine(), true);
  p.PrintLine(CustomerEditionLine(), true);
}

}  // namespace

// With `taxPaid` and a rate of 21, material 100 and labour 200 become 121 and 242 (labour stays
// 200 when `kFlagNoLaborVAT` is set). The total is `RoundPrice(363)`.
TRecordAmounts RecordAmounts(const TzaznamDb& d, bool taxPaid, double taxRate) {
  TRecordAmounts a;
  a.material = d.priceMat;
  a.labour = d.priceWrk;
  if (taxPaid) {
    const double factor = 1 + taxRate / 100;
    a.material *= factor;
    if (!(d.flags & kFlagNoLaborVAT)) a.labour *= factor;
  }
  a.total = RoundPrice(a.material + a.labour);
  return a;
}

std::string PriceLine(const TzaznamDb& d, bool taxPaid, double taxRate) {
  const TRecordAmounts a = RecordAmounts(d, taxPaid, taxRate);
  return PriceText(a.total, true) + " (materiál " + PriceText(a.material, true) + " + práce " +
         PriceText(a.labour, true) + ")";
}

// Without VAT paid, the rate is forced to 0, whatever the settings hold.
TVatSettings ServiceBookVat(bool taxPaid, double taxRate) { return TVatSettings{taxPaid, taxPaid ? taxRate : 0}; }

void PrintServiceBook(TGarvPrinter& p, ITextCanvas& canvas, const TServiceBookView& view, bool selectedOnly,
                      const TConfig& c) {
  // The vehicle is dereferenced without a check, so `view.vehicle` must be non-null; the owner may
  // be null.
  const Tautomobil& v = *view.vehicle;
  const TContactRecord* o = view.owner;
  // The title is printed at size 20, then the size goes back to 10 for everything after it.
  canvas.SetFontSize(20);
  p.PrintLine(kTitle, true);
  canvas.SetFontSize(10);
  p.NewLine();

  BlockRow(p, canvas, "RZ:", v.tag, "Jméno:", OwnerName(o));
  BlockRow(p, canvas, "Značka, typ:", MakeModelSubtype(v), "Adresa:", o ? o->street : "");
  BlockRow(p, canvas, "Motor:", v.engine, "", o ? o->city : "");
  BlockRow(p, canvas, "Rok výroby:", YearText(v), "Telefon:", o ? o->phones : "");
  BlockRow(p, canvas, "Barva:", v.color, "e-mail:", o ? o->email : "");
  BlockRow(p, canvas, "VIN kód:", v.vin, "", o ? o->other : "");
  p.NewLine();
  p.PrintRule(0, 1);

  for (size_t i : Rows(view, selectedOnly)) {
    // A stopped job returns at once, leaving the footer unprinted.
    if (p.Stopped()) return;
    const Tzaznam& r = (*view.records)[i];
    if (Printed(r.db)) PrintRecord(p, r, c);
  }
  PrintFooter(p, canvas, c);
}

std::vector<std::string> ServiceBookTextLines(const TServiceBookView& view, const TConfig& c) {
  const Tautomobil& v = *view.vehicle;
  const TContactRecord* o = view.owner;
  // Header layout: five owner lines, a blank, six vehicle lines, a blank, the rule and a blank.
  std::vector<std::string> lines = {OwnerName(o),  o ? o->street : "", o ? o->city : "", o ? o->phones : "",
                                    o ? o->email : "", "",
                                    v.tag,         MakeModelSubtype(v), v.engine,        YearText(v),
                                    v.color,       v.vin,               "",              kTextRule,
                                    ""};
  if (!v.comments.empty()) lines.insert(lines.end(), {v.comments, "", kTextRule, ""});
  const TVatSettings noValues = ServiceBookVat(c.taxpaid, c.taxrate);
  // Numbers every exported row from 1, since this export has no kind filter.
  int number = 0;
  for (size_t i : Rows(view, false)) {
    const Tzaznam& r = (*view.records)[i];
    const TzaznamDb& d = r.db;
    lines.push_back("Záznam č. " + DotInteger(++number) + ", datum:");
    lines.push_back(DateText(RecordDate(d)));
    lines.push_back("");
    lines.push_back("Stav km:");
    lines.push_back(KmText(d.km));
    lines.push_back("");
    // A negative labour price marks planned service, exported as text with no price.
    if (d.priceWrk >= 0) {
      lines.push_back("Cena:");
      lines.push_back(PriceLine(d, c.taxpaid, c.taxrate));
    } else {
      lines.push_back("<plánovaný servis>");
    }
    lines.push_back("");
    if (!r.description.empty()) {
      lines.push_back("Popis:");
      lines.push_back(FormatActivities(d.kind, d.flags, r.description, 4, "\r\n", "\r\n", '\0', noValues));
      lines.push_back("");
    }
    if (!r.material.empty()) lines.insert(lines.end(), {"Materiál:", r.material, ""});
    lines.insert(lines.end(), {"", kTextRule, ""});
  }
  return lines;
}

bool ExportServiceBookText(const TServiceBookView& view, const TConfig& config) {
  std::string text;
  // Lines end in CR LF, and the text is converted from UTF-8 to code page 1250 before writing.
  for (const std::string& line : ServiceBookTextLines(view, config)) text += line + "\r\n";
  const std::string path = GetVirtualFS().GetRealPath("tmp.txt");
  if (!ReplaceWholeFile(path, Utf8ToCp1250(text))) {
    ShowError("Soubor \"" + path + "\" nelze zapsat.");
    return false;
  }
  // A failure to open the file is only reported. The file has been written, so the result is still
  // true.
  if (!GetDesktop().OpenDocument(path)) ShowError("Soubor \"" + path + "\" nelze otevřít.");
  return true;
}
