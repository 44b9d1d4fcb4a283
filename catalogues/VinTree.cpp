/*
 * Keeps a tree of VIN entries, each owning its children through unique pointers and pointing back
 * at its parent. A value that a child leaves empty comes from the nearest ancestor that has it,
 * and the mask is overlaid with every ancestor's mask. EffectiveVINEntry gives that view, and
 * StoreVINPanel keeps inherited values off the entry when an edit is saved. The remaining
 * functions add, copy, remove, describe and sort entries within one sibling list.
 */
#include "catalogues/VinTree.h"

#include <algorithm>

#include "catalogues/VinMask.h"
#include "storage/Codec.h"
#include "storage/Collation.h"
#include "storage/TextUtils.h"

namespace {

std::string UpperText(const std::string& utf8) {
  // Upper-casing goes through cp1250 so that letters with diacritics are covered, not only ASCII.
  std::string bytes = Utf8ToCp1250(utf8);
  for (char& c : bytes) c = static_cast<char>(Cp1250Upper(static_cast<unsigned char>(c)));
  return Cp1250ToUtf8(bytes);
}

std::string CrLfBreaks(const std::string& text) {
  std::string out;
  // Each of CR, LF and CRLF becomes CRLF: "a\nb\rc\r\nd" gives "a\r\nb\r\nc\r\nd".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

void FirstNonEmpty(std::string& target, const std::string& value) {
  if (target.empty()) target = value;
}

void SortLevel(TVINEntries& entries, TVINSortMode mode) {
  // The sort is stable, so entries with the same line keep their order. Each child list is sorted
  // on its own, and entries never move between levels.
  std::stable_sort(entries.begin(), entries.end(), [mode](const auto& a, const auto& b) {
    return CzechCompare(VINEntryLine(*a, mode), VINEntryLine(*b, mode)) < 0;
  });
  for (auto& e : entries) SortLevel(e->children, mode);
}

}  // namespace

TVINFields FieldsOf(const TVINEntry& e) {
  return TVINFields{e.mask, e.manuf, e.model, e.subtype, e.engine, e.info, e.reference};
}

TVINFields EffectiveVINEntry(const TVINEntry& entry) {
  TVINFields out = FieldsOf(entry);
  out.mask = NormalizeVINMask(entry.mask);
  // Nearest ancestor first, so a parent's value wins over a grandparent's. Info and reference are
  // never inherited.
  for (const TVINEntry* p = entry.parent; p; p = p->parent) {
    out.mask = OverlayVINMask(out.mask, p->mask);
    FirstNonEmpty(out.manuf, p->manuf);
    FirstNonEmpty(out.model, p->model);
    FirstNonEmpty(out.subtype, p->subtype);
    FirstNonEmpty(out.engine, p->engine);
  }
  return out;
}

TVINFields InheritedVINValues(const TVINEntry& entry) {
  TVINFields out;
  for (const TVINEntry* p = entry.parent; p; p = p->parent) {
    FirstNonEmpty(out.manuf, p->manuf);
    FirstNonEmpty(out.model, p->model);
    FirstNonEmpty(out.subtype, p->subtype);
    FirstNonEmpty(out.engine, p->engine);
  }
  return out;
}

void StoreVINPanel(TVINEntry& entry, const TVINFields& panel) {
  const TVINFields inherited = InheritedVINValues(entry);
  // A field that an ancestor already fills is stored empty, so it keeps following the ancestor
  // instead of being copied down.
  auto own = [](const std::string& fromAncestor, const std::string& typed) {
    return fromAncestor.empty() ? TrimBlanks(typed) : std::string();
  };
  entry.mask = UpperText(panel.mask);
  entry.manuf = own(inherited.manuf, panel.manuf);
  entry.model = own(inherited.model, panel.model);
  entry.subtype = own(inherited.subtype, panel.subtype);
  entry.engine = own(inherited.engine, panel.engine);
  entry.info = TrimBlanks(CrLfBreaks(panel.info));
  entry.reference = TrimBlanks(panel.reference);
}

TVINEntry* AddTopLevelVINEntry(TVINTree& tree) {
  tree.entries.push_back(std::make_unique<TVINEntry>());
  return tree.entries.back().get();
}

TVINEntry* AddVINSubEntry(TVINEntry& parent) {
  parent.children.push_back(std::make_unique<TVINEntry>());
  // The entry lives on the heap, so the returned pointer and the parent pointer stay valid when
  // the children vector grows.
  parent.children.back()->parent = &parent;
  return parent.children.back().get();
}

TVINEntries& SiblingsOf(TVINTree& tree, const TVINEntry& entry) {
  return entry.parent ? entry.parent->children : tree.entries;
}

TVINEntry* DuplicateVINEntry(TVINTree& tree, const TVINEntry& entry) {
  // Copies the fields only, not the children. The copy goes to the end of the same sibling list,
  // under the same parent.
  auto copy = std::make_unique<TVINEntry>();
  const TVINFields f = FieldsOf(entry);
  copy->mask = f.mask;
  copy->manuf = f.manuf;
  copy->model = f.model;
  copy->subtype = f.subtype;
  copy->engine = f.engine;
  copy->info = f.info;
  copy->reference = f.reference;
  copy->parent = entry.parent;
  TVINEntries& siblings = SiblingsOf(tree, entry);
  siblings.push_back(std::move(copy));
  return siblings.back().get();
}

void DeleteVINEntry(TVINTree& tree, const TVINEntry& entry) {
  TVINEntries& siblings = SiblingsOf(tree, entry);
  // Matched by address. The entry and its whole subtree are destroyed, so the reference must not
  // be used afterwards.
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& e) { return e.get() == &entry; }),
                 siblings.end());
}

std::string VINEntryLine(const TVINEntry& e, TVINSortMode mode) {
  // Uses the entry's own values, not inherited ones. By mask the line is "M (a b c d; info)", with
  // line breaks in info shown as "|". Otherwise it is the non-empty names and then the mask, e.g.
  // "A B (M)".
  if (mode == TVINSortMode::ByMask)
    return e.mask + " (" + e.manuf + " " + e.model + " " + e.subtype + " " + e.engine + "; " + ReplaceLineBreaks(e.info, "|") + ")";
  std::string line;
  for (const std::string* s : {&e.manuf, &e.model, &e.subtype, &e.engine})
    if (!s->empty()) line += *s + " ";
  return line + "(" + e.mask + ")";
}

void SortVINTree(TVINTree& tree, TVINSortMode mode) { SortLevel(tree.entries, mode); }
