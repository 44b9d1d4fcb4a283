/*
 * Turns a set of registered input fields into one "key=value|" text and back. Register keeps the
 * fields in order with their keys; ToText walks that list and writes each field's value by its
 * kind. FromText first clears every registered field, then walks the text with ForEachField and
 * sets each named field. ValueOf uses the same reader to pull one value out of a text without any
 * fields. Keys match with ASCII letters folded to upper case.
 */
#include "servicebook/FormToString.h"

#include "storage/Errors.h"
#include "storage/NumberText.h"

namespace {

const char* const kUnit = "servicebook/FormToString";

// Being [[noreturn]] lets the base accessors below end without returning a value.
[[noreturn]] void WrongKind(const char* operation) {
  AssertionFailed(std::string(operation) + " called on a field of another kind", kUnit);
}

// Only the ASCII letters a to z are folded, by subtracting 32, so "Datum" matches "DATUM". Bytes
// of multi-byte letters such as "č" must match exactly.
bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The replacement only goes one way: FromText hands back "/" and ":" where the field once held "|"
// and "=".
std::string Sanitize(std::string value) {
  for (char& c : value) {
    if (c == '|') c = '/';
    else if (c == '=') c = ':';
  }
  return value;
}

// Seconds are not written, so a round trip through the text drops them.
std::string DateValue(TDateTime v) {
  const TDateParts d = DecodeDate(v);
  const TTimeParts t = DecodeTime(v);
  return DotInteger(d.day) + "." + DotInteger(d.month) + "." + DotInteger(d.year) + "." +
         DotInteger(t.hour) + "." + DotInteger(t.minute);
}

// Five numbers separated by "." making a valid date, hour and minute.
bool ReadDateValue(const std::string& value, TDateTime& result) {
  // Checking n == 5 before each store keeps a sixth piece from writing past the array.
  int parts[5];
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t dot = value.find('.', pos);
    const std::string piece = value.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // Nine digits at most: enough for any valid part, and no overflow.
    if (n == 5 || piece.empty() || piece.size() > 9 || piece.find_first_not_of("0123456789") != std::string::npos)
      return false;
    // std::stoi cannot overflow here: the piece has at most nine digits and holds no sign.
    parts[n++] = std::stoi(piece);
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  // Parts run day, month, year, hour, minute, and none can be negative because only digits are
  // accepted. So "31.2.2024.8.5" fails the date check and "1.3.2024.24.0" fails the hour check.
  if (n != 5 || !IsValidDate(parts[2], parts[1], parts[0]) || parts[3] > 23 || parts[4] > 59) return false;
  result = EncodeDate(parts[2], parts[1], parts[0]) + EncodeTime(parts[3], parts[4], 0);
  return true;
}

// The fields of a form-state text as (key, value): the i-th field is the
// part after the i-th "|" (the first starts the text), leading blanks
// skipped, up to the next "|"; reading stops at the first empty field. The
// key is the part before the first "=", the value the part after it.
template <typename Visit>
void ForEachField(const std::string& text, Visit&& visit) {
  size_t pos = 0;
  // A text that ends in "|" stops with an empty field at its end. "a=1||b=2" stops at the empty
  // field, so b is never visited.
  while (pos <= text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const size_t end = text.find('|', pos);
    const std::string field = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (field.empty()) return;
    const size_t eq = field.find('=');
    // A field without "=" passes its whole text as the key and an empty value. A visitor that
    // returns false ends the walk.
    if (!visit(field.substr(0, eq), eq == std::string::npos ? std::string() : field.substr(eq + 1))) return;
    if (end == std::string::npos) return;
    pos = end + 1;
  }
}

}  // namespace

// Each field overrides only the accessors of its own kind, so reaching one of these base versions
// fails an assertion.
std::string IFormField::Text() const { WrongKind("Text"); }
void IFormField::SetText(const std::string&) { WrongKind("SetText"); }
bool IFormField::Checked() const { WrongKind("Checked"); }
void IFormField::SetChecked(bool) { WrongKind("SetChecked"); }
TDateTime IFormField::DateTime() const { WrongKind("DateTime"); }
void IFormField::SetDateTime(TDateTime) { WrongKind("SetDateTime"); }

// A date field with a check box ends up checked with the current time. Other fields are left as
// they are.
void IFormField::Clear() {
  switch (Kind()) {
    case TKind::DateTime:
      SetDateTime(Now());
      if (HasCheckBox()) SetBoxChecked(true);
      break;
    case TKind::Text: SetText(""); break;
    case TKind::CheckBox: SetChecked(false); break;
    case TKind::Other: break;
  }
}

void TFormToString::Register(IFormField* field, const std::string& key) {
  // The field's name is used only when the field exists. A null field registered without a key
  // fails the assertion.
  const std::string k = key.empty() && field ? field->Name() : key;
  GARVEL_ASSERT(!k.empty(), "Form field without a key!", kUnit);
  GARVEL_ASSERT(k.find('|') == std::string::npos && k.find('=') == std::string::npos,
                "Form field key holds \"|\" or \"=\": " + k, kUnit);
  // Duplicate keys are not refused, but FromText only ever sets the first entry with a matching
  // key. A later duplicate is still cleared and written.
  entries_.push_back(TComponentWithKey{field, k});
}

std::string TFormToString::ToText() const {
  std::string out;
  for (const TComponentWithKey& e : entries_) {
    std::string value;
    if (!e.field) {
      value = "<ERR-No component!>";
    } else {
      switch (e.field->Kind()) {
        case IFormField::TKind::DateTime:
          // An unchecked box writes "!" and its date is never read.
          value = e.field->HasCheckBox() && !e.field->BoxChecked() ? "!" : DateValue(e.field->DateTime());
          break;
        case IFormField::TKind::Text: value = e.field->Text(); break;
        case IFormField::TKind::CheckBox: value = e.field->Checked() ? "1" : "0"; break;
        case IFormField::TKind::Other: value = "<ERR-Unknown component!>"; break;
      }
    }
    // Keys go out unsanitized because Register has already refused "|" and "=" in them. Every
    // field, the last one too, ends in "|".
    out += e.key + "=" + Sanitize(value) + "|";
  }
  return out;
}

void TFormToString::FromText(const std::string& text) const {
  // Clearing first means a field the text does not name keeps its Clear default, not its earlier
  // value.
  for (const TComponentWithKey& e : entries_)
    if (e.field) e.field->Clear();
  ForEachField(text, [&](const std::string& key, const std::string& value) {
    IFormField* field = nullptr;
    for (const TComponentWithKey& e : entries_) {
      if (SameKey(e.key, key)) {
        field = e.field;
        break;
      }
    }
    GARVEL_ASSERT(field, "Component not found!", kUnit);
    switch (field->Kind()) {
      case IFormField::TKind::DateTime: {
        // "!" on a date field without a check box leaves the cleared value, the current date and
        // time.
        if (value == "!") {
          if (field->HasCheckBox()) field->SetBoxChecked(false);
          break;
        }
        TDateTime date = 0;
        GARVEL_ASSERT(ReadDateValue(value, date), "Invalid date!", kUnit);
        field->SetDateTime(date);
        if (field->HasCheckBox()) field->SetBoxChecked(true);
        break;
      }
      case IFormField::TKind::Text: field->SetText(value); break;
      // Anything but "1", such as "0" or "yes", leaves the box unchecked.
      case IFormField::TKind::CheckBox: field->SetChecked(value == "1"); break;
      case IFormField::TKind::Other: break;
    }
    return true;
  });
}

// The returned value is the written form, with "/" and ":" where separators were.
std::optional<std::string> TFormToString::ValueOf(const std::string& text, const std::string& key) {
  std::optional<std::string> found;
  ForEachField(text, [&](const std::string& k, const std::string& v) {
    if (!SameKey(k, key)) return true;
    found = v;
    return false;
  });
  return found;
}
