/*
 * Builds the rows of the contact window. Each contact record becomes an entry with its display
 * columns, precomputed search keys and any unpaid sum. TContactList keeps three arrays: entries_
 * holds the data, order_ is the sorted permutation of entry indexes, and rows_ is the part of
 * order_ that matches the search, in order. Each change either marks the order invalid or leaves
 * it as is, and Refill re-sorts only when the order is invalid before filtering again. Replace
 * does not refill, so the shown rows change only at the next Refill.
 */
#include "catalogues/ContactList.h"

#include <algorithm>

#include "catalogues/ContactLoading.h"
#include "storage/Codec.h"
#include "storage/Collation.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// "603 123/456" becomes "603123456", so typed numbers match however they were spaced.
std::string WithoutPhoneSeparators(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != ',' && c != '/') out.push_back(c);
  return out;
}

}  // namespace

const char* ContactColumnCaption(int column) {
  // column must lie in 0..kContactColumnCount-1; it indexes the table without a check.
  static const char* const kCaptions[kContactColumnCount] = {"Jméno", "Adresa", "telefon", "e-mail", "Nezaplaceno"};
  return kCaptions[column];
}

TContactEntry MakeContactEntry(const TContactRecord& contact) {
  TContactEntry e;
  e.record = contact;
  e.columns[kContactColName] = CustomerDisplayName(contact);
  e.columns[kContactColAddress] = ContactAddressText(contact);
  e.columns[kContactColPhone] = contact.phones;
  e.columns[kContactColEmail] = contact.email;
  e.foldedName = FoldText(e.columns[kContactColName]);
  e.foldedEmail = FoldText(contact.email);
  e.foldedAddress = FoldText(e.columns[kContactColAddress]);
  e.phoneDigits = WithoutPhoneSeparators(contact.phones);
  return e;
}

TContactSearch PrepareContactSearch(std::string_view text) {
  TContactSearch s;
  std::string bytes = Utf8ToCp1250(text);
  // Upper-casing goes through Windows-1250 so that Czech letters are raised by Cp1250Upper; the
  // text is then turned back into UTF-8 for FoldText.
  for (char& c : bytes) c = static_cast<char>(Cp1250Upper(static_cast<unsigned char>(c)));
  s.upper = Cp1250ToUtf8(bytes);
  s.folded = FoldText(s.upper);
  s.phone = WithoutPhoneSeparators(s.upper);
  return s;
}

bool ContactMatches(const TContactEntry& e, const TContactSearch& s) {
  // An empty search matches every contact.
  if (s.upper.empty()) return true;
  // A search of only separators says nothing about a phone number.
  if (!s.phone.empty() && e.phoneDigits.find(s.phone) != std::string::npos) return true;
  // Both sides are folded, so a match ignores whatever differences FoldText removes, and the text
  // may occur anywhere in the name, e-mail or address.
  return e.foldedName.find(s.folded) != std::string::npos || e.foldedEmail.find(s.folded) != std::string::npos ||
         e.foldedAddress.find(s.folded) != std::string::npos;
}

void TContactList::Load(TCustomDb& store) { SetContacts(LoadContacts(store)); }

TContactEntry TContactList::Entry(const TContactRecord& contact) const {
  TContactEntry e = MakeContactEntry(contact);
  // Contacts with a negative ID skip the lookup. Sums of zero or less leave the unpaid column
  // empty and the entry's unpaid value as MakeContactEntry left it.
  auto it = contact.ID >= 0 ? unpaid_.find(contact.ID) : unpaid_.end();
  if (it != unpaid_.end() && it->second > 0) {
    e.unpaid = it->second;
    e.columns[kContactColUnpaid] = PriceText(it->second, false);
  }
  return e;
}

void TContactList::SetContacts(std::vector<TContactRecord> contacts) {
  entries_.clear();
  entries_.reserve(contacts.size());
  for (const TContactRecord& c : contacts) entries_.push_back(Entry(c));
  orderValid_ = false;
  Refill();
}

void TContactList::SetUnpaid(std::unordered_map<int32_t, double> sums) {
  unpaid_ = std::move(sums);
  // Each entry is rebuilt from its record, so new sums appear and sums no longer present are
  // cleared.
  for (TContactEntry& e : entries_) e = Entry(e.record);
  orderValid_ = false;
  Refill();
}

void TContactList::SetSearch(std::string_view text) {
  search_ = std::string(text);
  // Changing the search only filters again; the sort order stays valid.
  prepared_ = PrepareContactSearch(text);
  Refill();
}

void TContactList::SortBy(int column) {
  if (column < 0 || column >= kContactColumnCount) return;
  // Clicking the current column reverses the direction; a new column always starts ascending.
  if (column == sortColumn_) {
    descending_ = !descending_;
  } else {
    sortColumn_ = column;
    descending_ = false;
  }
  orderValid_ = false;
  Refill();
}

void TContactList::SortOrder() {
  order_.resize(entries_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  // The unpaid column is sorted by its number rather than by the formatted price text.
  if (sortColumn_ == kContactColUnpaid) {
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      const double ua = entries_[static_cast<size_t>(a)].unpaid, ub = entries_[static_cast<size_t>(b)].unpaid;
      return descending_ ? ub < ua : ua < ub;
    });
    orderValid_ = true;
    return;
  }
  // Sort keys are built once per entry rather than in every comparison.
  std::vector<std::string> keys(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i)
    keys[i] = CzechSortKey(entries_[i].columns[static_cast<size_t>(sortColumn_)]);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    const std::string& ka = keys[static_cast<size_t>(a)];
    const std::string& kb = keys[static_cast<size_t>(b)];
    // With a stable sort, tied keys keep entry order in both directions.
    return descending_ ? kb < ka : ka < kb;
  });
  orderValid_ = true;
}

void TContactList::Refill() {
  if (!orderValid_) SortOrder();
  rows_.clear();
  for (int index : order_)
    if (ContactMatches(entries_[static_cast<size_t>(index)], prepared_)) rows_.push_back(index);
}

int32_t TContactList::IDOfRow(int row) const {
  return row >= 0 && row < RowCount() ? Row(row).record.ID : -1;
}

int TContactList::RowOfIndex(int index) const {
  auto it = std::find(rows_.begin(), rows_.end(), index);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int TContactList::RowOfID(int32_t id) const {
  for (int row = 0; row < RowCount(); ++row)
    if (Row(row).record.ID == id) return row;
  return -1;
}

int TContactList::Append(const TContactRecord& contact) {
  entries_.push_back(Entry(contact));
  const int index = static_cast<int>(entries_.size()) - 1;
  orderValid_ = false;
  Refill();
  // Returns the new contact's row, or -1 when the current search hides it.
  return RowOfIndex(index);
}

void TContactList::Replace(int row, const TContactRecord& contact) {
  if (row < 0 || row >= RowCount()) return;
  // The order stays marked invalid but nothing is refilled, so the entry keeps its current row
  // until the next Refill, even if it no longer matches the search.
  entries_[static_cast<size_t>(rows_[static_cast<size_t>(row)])] = Entry(contact);
  orderValid_ = false;
}

void TContactList::RemoveRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  const int index = rows_[static_cast<size_t>(row)];
  entries_.erase(entries_.begin() + index);
  rows_.erase(rows_.begin() + row);
  // Later elements moved down by one.
  for (int& r : rows_)
    if (r > index) --r;
  // An invalid order is rebuilt from entries_ at the next Refill anyway, so only a valid order
  // needs the index removed and shifted. A valid order is a permutation of all entries, so the
  // find always finds the index.
  if (orderValid_) {
    order_.erase(std::find(order_.begin(), order_.end(), index));
    for (int& o : order_)
      if (o > index) --o;
  }
}
