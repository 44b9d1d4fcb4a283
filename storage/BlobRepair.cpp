/*
 * Checks a blob file and a record file and builds a mended copy of each, with a list of the
 * changes made or a reason for refusing. For the blob file, the chain of block-table blocks is
 * rebuilt from block 0 by following links. Where a link is damaged, the one table-like block that
 * fits is used instead. The table entries are then recomputed by walking each blob's block chain,
 * and the header's fixed fields and the table blocks are rewritten. For the record file, slots
 * whose IDs are invalid or repeat an earlier slot get fresh IDs above every ID seen.
 */
#include "storage/BlobRepair.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "storage/Coding.h"
#include "storage/NumberText.h"

namespace {

// A table block is one link word and 63 slots (4 + 63 × 4 = 256 bytes); a data block starts with a
// link word and a length word, leaving 248 bytes.
constexpr int64_t kHeader = 312, kBlock = 256, kPerTable = 63, kPayload = 248, kGrowth = 15872;
// Table entry values; a positive entry is the ID of the blob whose chain starts in that block.
constexpr int32_t kFree = -1, kContinuation = -2, kTable = -3;
// Blob IDs are issued one by one; a value beyond this is damage, not an ID.
constexpr int32_t kMaxId = (1 << 24) - 1;

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

class TBlocks {
 public:
  explicit TBlocks(const std::vector<uint8_t>& file)
      : file_(file), count_(file.size() < static_cast<size_t>(kHeader) ? 0 : (file.size() - kHeader) / kBlock) {}
  int64_t Count() const { return count_; }
  // Blocks are numbered from 0 right after the header; the block must be below Count().
  int32_t Word(int64_t block, int i) const { return DecodeInt32(file_.data() + kHeader + kBlock * block + 4 * i); }
  int32_t Link(int64_t block) const { return Word(block, 0); }
  int32_t Slot(int64_t block, int i) const { return Word(block, 1 + i); }
  // Reads as a table block: 63 entries of meaning (its link may be what was
  // damaged). Zeros only where a new file has them.
  bool TableLike(int64_t block, bool zerosAllowed) const {
    for (int i = 0; i < kPerTable; ++i) {
      const int32_t v = Slot(block, i);
      // Any value from kTable up to kMaxId passes, so markers and blob IDs alike read as table
      // entries.
      if (v == 0 ? !zerosAllowed : (v < kTable || v > kMaxId)) return false;
    }
    return true;
  }

 private:
  const std::vector<uint8_t>& file_;
  int64_t count_;
};

// The block the table's growth puts at each place of the chain: a new file
// has table block 0; each growth from n entries adds its table blocks at
// blocks n, n + 1, ...
int64_t GrowthBlock(int64_t position) {
  // The table starts with n = 1 entry at block 0; each growth covers chain positions place ..
  // place + k − 1.
  int64_t place = 1, n = 1;
  if (position == 0) return 0;
  for (;;) {
    // Example: from n = 1, N = 63 × ⌈15873 / 63⌉ = 15876 and k = 252 − 1 = 251, so positions
    // 1..251 are blocks 1..251 and position 252 is block 15876.
    const int64_t N = kPerTable * CeilDiv(n + kGrowth, kPerTable);
    const int64_t k = CeilDiv(N, kPerTable) - CeilDiv(n, kPerTable);
    if (position < place + k) return n + (position - place);
    place += k;
    n = N;
  }
}

}  // namespace

TBlobRepair RepairBlobFile(const std::vector<uint8_t>& file) {
  TBlobRepair r;
  const TBlocks blocks(file);
  if (blocks.Count() < 1) {
    r.refusal = "soubor je kratší než hlavička a první blok tabulky";
    return r;
  }
  const int32_t headerCount = DecodeInt32(file.data() + 48);
  const int32_t headerLast = DecodeInt32(file.data() + 52);
  // A count of 1 is a new file; any other count must fill whole table blocks lying inside the
  // file, e.g. 126 entries need 2 blocks.
  const bool countPlausible =
      headerCount == 1 || (headerCount > 0 && headerCount % kPerTable == 0 &&
                           CeilDiv(headerCount, kPerTable) <= blocks.Count());
  // With an untrusted count the chain may run as long as there are blocks, ending where the links
  // give out.
  const int64_t target = countPlausible ? CeilDiv(headerCount, kPerTable) : blocks.Count();
  if (!blocks.TableLike(0, true)) {
    r.refusal = "blok 0 nevypadá jako blok tabulky bloků";
    return r;
  }

  // Which table-like blocks link to each block: the next block of the chain
  // is none of these while its source is still outside the chain.
  std::vector<bool> tableLike(static_cast<size_t>(blocks.Count()));
  std::unordered_map<int32_t, std::vector<int32_t>> linkedFrom;
  // Block 0 is left out because it always heads the chain and is never a candidate.
  for (int64_t b = 1; b < blocks.Count(); ++b) {
    tableLike[static_cast<size_t>(b)] = blocks.TableLike(b, false);
    if (tableLike[static_cast<size_t>(b)] && blocks.Link(b) > 0) linkedFrom[blocks.Link(b)].push_back(static_cast<int32_t>(b));
  }
  std::vector<int32_t> chain{0};
  std::vector<bool> inChain(static_cast<size_t>(blocks.Count()));
  inChain[0] = true;
  // The entry of a block as the chain read so far says, or 0 when unknown.
  auto known = [&](int64_t b) -> int32_t {
    const int64_t place = b / kPerTable;
    return place < static_cast<int64_t>(chain.size()) ? blocks.Slot(chain[static_cast<size_t>(place)], b % kPerTable) : 0;
  };
  // Block c may sit at chain position place only if the entry already readable for it, or its own
  // slot when it holds its own entry, marks it kTable.
  auto fits = [&](int64_t c, int64_t place) {
    if (c <= 0 || c >= blocks.Count() || inChain[static_cast<size_t>(c)] || !tableLike[static_cast<size_t>(c)])
      return false;
    if (c / kPerTable < place && known(c) != kTable) return false;
    if (c / kPerTable == place && blocks.Slot(c, static_cast<int>(c % kPerTable)) != kTable) return false;
    return true;
  };
  // True when a table-like block outside the chain, whose entry is unknown or kTable, links to c:
  // c then follows that leftover block, not the current one.
  auto linkedByLeftover = [&](int64_t c) {
    auto it = linkedFrom.find(static_cast<int32_t>(c));
    if (it == linkedFrom.end()) return false;
    for (int32_t p : it->second)
      if (p != c && !inChain[static_cast<size_t>(p)] && (p / kPerTable >= static_cast<int64_t>(chain.size()) || known(p) == kTable))
        return true;
    return false;
  };
  // Each round adds one table block: the last block's link when it fits, else the single fitting
  // candidate, else a refusal.
  while (static_cast<int64_t>(chain.size()) < target) {
    const int64_t place = static_cast<int64_t>(chain.size());
    const int32_t last = chain.back();
    const int32_t link = blocks.Link(last);
    if (link == -1 && !countPlausible) break;
    // The link itself is taken when it leads to a table block where the
    // table's growth puts one (its entry, or another block's link to it, may
    // be what was damaged), or to one no other table block leads to that the
    // table marks as one.
    if (link > 0 && link < blocks.Count() && !inChain[static_cast<size_t>(link)] &&
        tableLike[static_cast<size_t>(link)] &&
        (link == GrowthBlock(place) ||
         (!linkedByLeftover(link) && (link / kPerTable >= place || known(link) == kTable)))) {
      chain.push_back(link);
      inChain[static_cast<size_t>(link)] = true;
      continue;
    }
    std::vector<int64_t> candidates;
    for (int64_t c = 1; c < blocks.Count(); ++c)
      if (fits(c, place) && !linkedByLeftover(c)) candidates.push_back(c);
    // Ties are settled only when the growth block for this position is among the candidates; e.g.
    // at position 1, block 1 wins.
    if (candidates.size() > 1) {
      const int64_t grown = GrowthBlock(place);
      if (std::find(candidates.begin(), candidates.end(), grown) != candidates.end()) candidates = {grown};
    }
    if (candidates.empty() && !countPlausible) break;  // the chain ends here
    if (candidates.size() != 1) {
      r.refusal = "za blokem tabulky " + DotInteger(last) + " (odkaz " + DotInteger(link) + ") " +
                  (candidates.empty() ? "nenavazuje žádný blok tabulky"
                                      : "může navazovat " + DotInteger(candidates.size()) + " bloků tabulky") +
                  "; řetěz tabulky nelze jednoznačně obnovit";
      return r;
    }
    r.changes.push_back("odkaz bloku tabulky " + DotInteger(last) + " opraven z " + DotInteger(link) + " na " +
                        DotInteger(candidates[0]));
    chain.push_back(static_cast<int32_t>(candidates[0]));
    inChain[static_cast<size_t>(candidates[0])] = true;
  }
  // Without a trusted count every slot of every chained block counts, except that a lone block 0
  // with slots 1..62 all zero is a new file with one entry.
  int64_t count = countPlausible ? headerCount : kPerTable * static_cast<int64_t>(chain.size());
  if (!countPlausible && chain.size() == 1) {
    bool zeros = true;
    for (int i = 1; i < kPerTable; ++i) zeros = zeros && blocks.Slot(0, i) == 0;
    if (zeros) count = 1;
  }
  if (count != headerCount)
    r.changes.push_back("počet položek tabulky opraven z " + DotInteger(headerCount) + " na " + DotInteger(count));

  // entries[b] describes block b; with a trusted count the loop has chained exactly ⌈count / 63⌉
  // blocks.
  std::vector<int32_t> entries(static_cast<size_t>(count));
  for (int64_t b = 0; b < count; ++b)
    entries[static_cast<size_t>(b)] = blocks.Slot(chain[static_cast<size_t>(b / kPerTable)], static_cast<int>(b % kPerTable));

  // The blocks each blob's chain runs through (while the blocks say they
  // carry its length and are needed for it).
  std::vector<bool> reached(static_cast<size_t>(count));
  std::set<int32_t> lost, cut;
  for (int64_t b = 0; b < count; ++b) {
    const int32_t id = entries[static_cast<size_t>(b)];
    // Only a block whose entry is a blob ID and which is not a table block starts a blob; such an
    // entry past the file's end marks the blob lost.
    if (id <= 0 || id > kMaxId || (b < blocks.Count() && inChain[static_cast<size_t>(b)])) continue;
    if (b >= blocks.Count()) {
      lost.insert(id);
      continue;
    }
    // Every block of a blob repeats the blob's length in word 1.
    const int32_t length = blocks.Word(b, 1);
    if (length < 0) continue;
    // E.g. a length of 600 needs ⌈600 / 248⌉ = 3 blocks, so at most two links are followed; a
    // length of 0 still takes one block.
    const int64_t needed = std::max<int64_t>(1, CeilDiv(length, kPayload));
    std::set<int64_t> seen{b};
    for (int64_t cur = b, i = 1; i < needed; ++i) {
      const int32_t next = blocks.Link(cur);
      if (next <= 0 || next >= count) break;
      if (next >= blocks.Count()) {
        cut.insert(id);
        break;
      }
      const int32_t v = entries[static_cast<size_t>(next)];
      // The walk stops at a table block, at another blob's start, on a cycle or where the length
      // differs; blocks marked before that stay reached.
      if (inChain[static_cast<size_t>(next)] || (v > 0 && v <= kMaxId) || !seen.insert(next).second ||
          blocks.Word(next, 1) != length)
        break;
      reached[static_cast<size_t>(next)] = true;
      cur = next;
    }
  }
  int64_t madeTable = 0, freedPastEnd = 0, madeContinuation = 0, madeFree = 0;
  // Entries that are 0, out of range or claim kTable without being chained become continuation or
  // free, depending on whether a walk reached them; blob IDs keep their value.
  for (int64_t b = 0; b < count; ++b) {
    int32_t& v = entries[static_cast<size_t>(b)];
    const int32_t was = v;
    if (b < blocks.Count() && inChain[static_cast<size_t>(b)]) {
      v = kTable;
    } else if (b >= blocks.Count()) {
      v = kFree;
    } else if (v == kTable || v == 0 || v < kTable || v > kMaxId) {
      v = reached[static_cast<size_t>(b)] ? kContinuation : kFree;
    } else if (v == kFree && reached[static_cast<size_t>(b)]) {
      v = kContinuation;
    }
    if (v == was) continue;
    if (v == kTable) ++madeTable;
    else if (b >= blocks.Count()) ++freedPastEnd;
    else if (v == kContinuation) ++madeContinuation;
    else ++madeFree;
  }
  if (madeTable) r.changes.push_back(DotInteger(madeTable) + " bloků tabulky znovu označeno");
  if (freedPastEnd) r.changes.push_back(DotInteger(freedPastEnd) + " bloků za koncem souboru uvolněno");
  if (madeContinuation)
    r.changes.push_back(DotInteger(madeContinuation) + " bloků, kterými vede text, označeno jako obsazené");
  if (madeFree) r.changes.push_back(DotInteger(madeFree) + " neplatných položek tabulky uvolněno");

  // E.g. header last 5 with table IDs 3 and 9 gives 9; a header value outside 1..kMaxId starts
  // from 1.
  int32_t last = headerLast >= 1 && headerLast <= kMaxId ? headerLast : 1;
  std::set<int32_t> ids;
  for (int32_t v : entries)
    if (v > 0) {
      ids.insert(v);
      last = std::max(last, v);
    }
  if (last != headerLast)
    r.changes.push_back("poslední vydané ID opraveno z " + DotInteger(headerLast) + " na " + DotInteger(last));
  for (int32_t id : lost) r.lostBlobs.push_back(id);
  for (int32_t id : cut)
    if (!lost.count(id)) r.cutBlobs.push_back(id);
  r.blobIds.assign(ids.begin(), ids.end());

  // The mended file: whole blocks only, the header's fixed fields as a new
  // file has them, the table blocks rewritten from the mended table.
  r.bytes.assign(file.begin(), file.begin() + static_cast<int64_t>(kHeader + kBlock * blocks.Count()));
  if (r.bytes.size() != file.size())
    r.changes.push_back("neúplný poslední blok (" + DotInteger(file.size() - r.bytes.size()) + " bajtů) odstraněn");
  uint8_t header[kHeader] = {};
  std::memcpy(header, "BLOB table", 10);
  EncodeInt32(header + 32, 42014);
  EncodeInt32(header + 36, 1);
  EncodeInt32(header + 40, static_cast<int32_t>(kBlock));
  EncodeInt32(header + 44, static_cast<int32_t>(kHeader));
  EncodeInt32(header + 48, static_cast<int32_t>(count));
  EncodeInt32(header + 52, last);
  for (int i = 0; i < 32; ++i) EncodeInt32(header + 184 + 4 * i, -1);
  // Bytes 48..55 are skipped here because changes to the count and last ID are already reported.
  if (std::memcmp(header, file.data(), 48) != 0 || std::memcmp(header + 56, file.data() + 56, kHeader - 56) != 0)
    r.changes.push_back("pevné údaje hlavičky obnoveny");
  std::memcpy(r.bytes.data(), header, kHeader);
  const int64_t used = CeilDiv(count, kPerTable);
  // Only the first ⌈count / 63⌉ chained blocks are written; the last links to -1, and slots past
  // count keep their old bytes.
  for (int64_t p = 0; p < used; ++p) {
    uint8_t* block = r.bytes.data() + kHeader + kBlock * chain[static_cast<size_t>(p)];
    const int32_t link = p + 1 < used ? chain[static_cast<size_t>(p + 1)] : -1;
    EncodeInt32(block, link);
    for (int64_t i = 0; i < kPerTable && p * kPerTable + i < count; ++i)
      EncodeInt32(block + 4 + 4 * i, entries[static_cast<size_t>(p * kPerTable + i)]);
  }
  if (r.bytes != file && r.changes.empty()) r.changes.push_back("tabulka bloků přepsána");
  r.ok = true;
  return r;
}

// The record file is a 1024-byte header followed by fixed-width slots, each starting with its
// record ID.
TRecordRepair RepairRecordFile(const std::vector<uint8_t>& file,
                               const std::function<std::string(int32_t)>& globalIdOf) {
  TRecordRepair r;
  constexpr int64_t kRecordHeader = 1024;
  if (file.size() < static_cast<size_t>(kRecordHeader)) {
    r.refusal = "soubor je kratší než jeho hlavička";
    return r;
  }
  const int width = DecodeFixed16(file.data() + 36);
  if (DecodeFixed16(file.data() + 38) != 0xF14E || DecodeFixed16(file.data() + 40) != 1 || width < 64) {
    r.refusal = "hlavička souboru je poškozená";
    return r;
  }
  r.bytes = file;
  // A trailing partial slot is ignored.
  const int64_t slots = static_cast<int64_t>(file.size() - kRecordHeader) / width;
  // New IDs start above the header's last ID and every slot's ID, so they collide with none; e.g.
  // IDs 5, 7, 5 give the third slot 8.
  int32_t last = std::max(0, DecodeInt32(file.data() + 32));
  for (int64_t s = 0; s < slots; ++s) last = std::max(last, DecodeInt32(file.data() + kRecordHeader + s * width));
  std::map<int32_t, int64_t> firstSlot;
  for (int64_t s = 0; s < slots; ++s) {
    uint8_t* slot = r.bytes.data() + kRecordHeader + s * width;
    const int32_t id = DecodeInt32(slot);
    // -1 marks an empty slot; any other negative ID is renumbered as invalid.
    if (id == -1) continue;
    if (id >= 0) {
      auto [it, fresh] = firstSlot.emplace(id, s);
      if (fresh) continue;
    }
    if (last == std::numeric_limits<int32_t>::max()) {
      r.refusal = "nezbývá žádné volné ID";
      return r;
    }
    const int32_t newId = ++last;
    EncodeInt32(slot, newId);
    // A copy of another record would otherwise share its global ID.
    if (id >= 0) {
      // When the 32 bytes after the ID equal those of the slot that kept the ID, they are replaced
      // by a counted string of at most 31 characters from globalIdOf(newId).
      const uint8_t* original = r.bytes.data() + kRecordHeader + firstSlot[id] * width;
      if (std::memcmp(original + 4, slot + 4, 32) == 0) EncodeCountedString(slot + 4, 31, globalIdOf(newId));
    }
    r.renumbered.push_back({static_cast<int>(s), id, newId});
    r.changes.push_back("záznam ve slotu " + DotInteger(s) + " s " + (id < 0 ? "neplatným " : "opakovaným ") +
                        "ID " + DotInteger(id) + " dostal nové ID " + DotInteger(newId));
  }
  // Written even when nothing was renumbered, which raises the header's last ID to the largest
  // slot ID.
  EncodeInt32(r.bytes.data() + 32, last);
  r.ok = true;
  return r;
}
