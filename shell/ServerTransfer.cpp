/*
 * Copies a data folder's stores to an empty server database and writes a server's stores back out
 * as a new folder. The import holds the folder's file locks and opens the stores read-only. It
 * counts slots and texts for progress, then inside one transaction under the writers' lock sends
 * each table's header fields, every slot and every text in batched multi-row INSERTs, sets the ID
 * sequences and commits. The export reads everything in one repeatable-read snapshot. It rebuilds
 * each record file and blob file in a temporary folder beside the target and renames that folder
 * once all files are flushed. In both directions `TProgress::Step` can throw `ECancelled`, which
 * unwinds to a catch before any commit or rename.
 */
#include "shell/ServerTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "exchange/DataFileLocks.h"
#include "servicebook/Stores.h"
#include "storage/Coding.h"
#include "storage/CustomDb.h"
#include "storage/FileOps.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/RecDb.h"
#include "storage/SaveStages.h"
#include "storage/ServerConnection.h"
#include "storage/ServerSchema.h"
#include "storage/ServerTable.h"
#include "storage/SystemErrorText.h"

// The eight tables in transfer order, walked the same way by import and export; `StoreOf` and
// `BlobsOf` match on these tags. Only CAR and REC have a blob file, and an empty `blobFile` tells
// the export to skip the texts.
const TStoreFiles kStoreFiles[8] = {
    {"CAR", "db_cars.dat", "db_cars_blob.dat"}, {"REC", "db_records.dat", "db_rec_blob.dat"},
    {"CUS", "db_customers.dat", ""},            {"MAN", "db_manufac.dat", ""},
    {"MOD", "db_models.dat", ""},               {"ENG", "db_engines.dat", ""},
    {"GRP", "db_concerns.dat", ""},             {"STP", "db_subtypes.dat", ""},
};

namespace {

namespace fs = std::filesystem;

// Statements carry this many rows (six parameters each), or about this many
// bytes of texts: few round trips, well below the server's limit of 65535
// parameters.
constexpr int kRowsPerStatement = 1000;
// 4 MiB of parameter bytes. `TBatch::Add` checks the limit after the row is already in, so a
// statement may exceed it by one row's size.
constexpr size_t kBytesPerStatement = 4 << 20;

// The record file header (CustomDb.h) fields the transfer carries.
constexpr int kLastIdOffset = 32, kWidthOffset = 36, kMagicOffset = 38, kVersionOffset = 40, kMarkerOffset = 44,
              kHashOffset = 48;
// The blob file header's last text ID (BlobTable.h).
constexpr int kBlobLastIdOffset = 52;

// Thrown only by `TProgress::Step`; each transfer catches it separately from other errors to
// report a cancellation rather than a failure.
struct ECancelled {};

// Shared progress and cancellation for one transfer. It holds a reference to the caller's report,
// which outlives it because both live in the same transfer call.
class TProgress {
 public:
  // `total` is clamped to at least 1, so a folder or database with nothing in it still divides
  // safely.
  TProgress(const TTransferReport& report, int64_t total) : report_(report), total_(std::max<int64_t>(total, 1)) {}
  void Step(int64_t n = 1) {
    done_ += n;
    // The callback fires only when at least half a percent has passed, or at the end. For example,
    // with total 10000 it fires after every 50 steps, because 50 × 200 = 10000.
    if (report_.progress && (done_ >= total_ || (done_ - shown_) * 200 >= total_)) {
      shown_ = done_;
      report_.progress(static_cast<double>(std::min(done_, total_)) / static_cast<double>(total_));
    }
    // Cancellation is asked on every step, not only on the steps that were shown, so a stop takes
    // effect within one row or text.
    if (report_.cancelled && report_.cancelled()) throw ECancelled{};
  }
  void Log(const std::string& line) const {
    if (report_.log) report_.log(line);
  }

 private:
  const TTransferReport& report_;
  int64_t total_;
  int64_t done_ = 0;
  int64_t shown_ = 0;
};

// Rows collected into one multi-row INSERT.
class TBatch {
 public:
  // `head` is the INSERT text up to and including VALUES, and `columns` is the number of
  // parameters per row. The caller must call `Flush` after the last `Add`, or the remaining rows
  // are never sent.
  TBatch(TServerConnection& c, std::string head, int columns) : c_(c), head_(std::move(head)), columns_(columns) {}
  void Add(std::vector<TServerParam> row) {
    for (const TServerParam& p : row) bytes_ += p.value.size();
    for (TServerParam& p : row) params_.push_back(std::move(p));
    // A batch goes out after 1000 rows, or sooner once the rows' parameter bytes reach 4 MiB.
    if (++rows_ >= kRowsPerStatement || bytes_ >= kBytesPerStatement) Flush();
  }
  void Flush() {
    if (rows_ == 0) return;
    std::string sql = head_;
    int n = 0;
    // Placeholders are numbered across all rows. With 3 columns and 2 rows the text becomes
    // `($1,$2,$3),($4,$5,$6)`, matching the order the parameters were pushed in.
    for (int r = 0; r < rows_; ++r) {
      sql += r ? ",(" : "(";
      for (int k = 0; k < columns_; ++k) sql += (k ? ",$" : "$") + DotInteger(++n);
      sql += ')';
    }
    // The state is reset only after `Exec` returns. If `Exec` throws, the transfer is abandoned
    // before any commit, so the leftover rows are never sent.
    c_.Exec(sql, params_);
    params_.clear();
    rows_ = 0;
    bytes_ = 0;
  }

 private:
  TServerConnection& c_;
  std::string head_;
  int columns_;
  std::vector<TServerParam> params_;
  int rows_ = 0;
  size_t bytes_ = 0;
};

// Reads the first `kHeaderSize` bytes with `pread`. It returns false if the file cannot be opened
// or is shorter than a header; the caller then zero-fills the header.
bool ReadHeader(const std::string& path, std::string& header) {
  header.assign(TCustomDb::kHeaderSize, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  return got == static_cast<ssize_t>(header.size());
}

// Views a string's bytes as unsigned so the `Decode*` helpers can read header fields from it.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Returns null for a store that did not open. Any tag not named above falls through to `subtypes`,
// so only the eight tags of `kStoreFiles` may be passed.
TCustomDb* StoreOf(TStoreSet& s, const std::string& tag) {
  if (tag == "CAR") return s.cars.get();
  if (tag == "REC") return s.records.get();
  if (tag == "CUS") return s.customers.get();
  if (tag == "MAN") return s.manufacturers.get();
  if (tag == "MOD") return s.models.get();
  if (tag == "ENG") return s.engines.get();
  if (tag == "GRP") return s.concerns.get();
  return s.subtypes.get();
}

// Null for a table with no blob file, or when that store is not open.
TBLOBTable* BlobsOf(TStoreSet& s, const std::string& tag) {
  if (tag == "CAR" && s.cars) return &s.cars->Blobs();
  if (tag == "REC" && s.records) return &s.records->Blobs();
  return nullptr;
}

// The text IDs of a blob file in ascending order: the entries of the block
// table that start a text.
std::vector<int32_t> TextIDs(TBLOBTable& blobs) {
  // Every positive block-table entry is collected; sorting and `unique` then leave each text ID
  // once, in ascending order. The import also counts this list for progress and sends the texts in
  // this order.
  std::vector<int32_t> ids;
  for (int32_t b = 0; b < blobs.EntryCount(); ++b)
    if (blobs.Entry(b) > 0) ids.push_back(blobs.Entry(b));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// `setval(seq, last)` makes the next ID `last + 1`; for example, 57 gives 58. With no ID in use,
// `setval(seq, 1, false)` leaves `is_called` false so the next ID is 1. The export reads
// `is_called` back to tell these two cases apart.
void SetSequence(TServerConnection& c, const std::string& sequence, int32_t last) {
  if (last >= 1)
    c.Exec("SELECT setval($1::regclass, $2)", {TServerParam::Text(sequence), TServerParam::Int(last)});
  else
    c.Exec("SELECT setval($1::regclass, 1, false)", {TServerParam::Text(sequence)});
}

// Ensures a trailing slash so file names can be appended directly; an empty string becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// A file written whole and flushed, or an error.
class TOutFile {
 public:
  // `O_EXCL` refuses a file that already exists, and a failed open throws from the constructor, so
  // a `TOutFile` object always holds an open file.
  explicit TOutFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail();
  }
  ~TOutFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Loops until every byte is written, because `write` may write only part of the buffer or be
  // interrupted by a signal (`EINTR`).
  void Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail();
      p += n;
      size -= static_cast<size_t>(n);
    }
  }
  // `fsync` runs before `close` so the bytes are on disk before the folder is renamed. `fd_` is
  // cleared before throwing so the destructor does not close the descriptor a second time.
  void Close() {
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      Fail();
    }
    fd_ = -1;
  }

 private:
  [[noreturn]] void Fail() {
    throw EGarvelError("Soubor \"" + path_ + "\" nelze zapsat (" + SystemErrorText(errno) + ").");
  }
  std::string path_;
  int fd_ = -1;
};

// Forces to disk a file written by other code; the export uses it for each blob file, which is
// written with durable saves switched off. `errno` is captured before `close`, which could
// overwrite it.
void FlushFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const std::string why = SystemErrorText(errno);
    if (fd >= 0) ::close(fd);
    throw EGarvelError("Soubor \"" + path + "\" nelze zapsat (" + why + ").");
  }
  ::close(fd);
}

// Overwrites 4 bytes at `offset` in place, without truncating or otherwise changing the file. The
// error text is taken before `close`, which could change `errno`.
void PatchInt32(const std::string& path, int offset, int32_t value) {
  uint8_t bytes[4];
  EncodeInt32(bytes, value);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::pwrite(fd, bytes, 4, offset) == 4;
  const std::string why = ok ? "" : SystemErrorText(errno);
  if (fd >= 0) ::close(fd);
  if (!ok) throw EGarvelError("Soubor \"" + path + "\" nelze zapsat (" + why + ").");
}

}  // namespace

// The refusals come before anything touches the server: locked files, stores that did not open,
// and damage. The empty-database check then runs inside the transaction, so a refusal there also
// writes nothing.
TTransferResult ImportFolderToServer(const std::string& folderIn, TServerConnection& c,
                                     const TTransferReport& report, bool lockedByUs) {
  TTransferResult result;
  const std::string folder = WithSlash(folderIn);
  // Nothing of the folder may change while it is read.
  TDataFileLocks locks;
  std::string busy;
  // With `lockedByUs` the program already holds these locks. Otherwise the locks are held until
  // `locks` goes out of scope at the end of this function.
  if (!lockedByUs && !locks.Acquire({folder}, busy)) {
    result.error = "Soubor \"" + busy + "\" má otevřený program Garvel; před převodem ho ukončete.";
    return result;
  }
  CRealFileSystem realFs;
  TStoreSet stores;
  TStoreOpenOptions options;
  options.readOnly = true;
  options.showMessages = false;
  if (!OpenStores(stores, realFs, folder, options)) {
    result.error = stores.openFailure.empty() ? "Ve složce \"" + folder + "\" nejsou data programu Garvel."
                                              : stores.openFailure;
    return result;
  }
  for (const TStoreFiles& f : kStoreFiles) {
    // A table whose store did not open but whose file exists is refused. A missing file means the
    // folder never had that table, and the table is skipped.
    if (!StoreOf(stores, f.tag) && fs::exists(folder + f.recordFile)) {
      result.error = "Soubor \"" + folder + f.recordFile + "\" nelze otevřít; opravte ho před převodem na server.";
      return result;
    }
  }
  // A non-empty `writeRefusal` means the stores found damage while opening.
  if (!stores.writeRefusal.empty()) {
    result.error = stores.writeRefusal + " Poškozená data na server nepřevádím.";
    return result;
  }
  // The total is every slot (`Count`), erased slots included, plus every text, because the loops
  // below step once for each of these.
  int64_t total = 0;
  std::map<std::string, std::vector<int32_t>> textIDs;
  for (const TStoreFiles& f : kStoreFiles) {
    if (TCustomDb* t = StoreOf(stores, f.tag)) total += t->Count();
    if (TBLOBTable* b = BlobsOf(stores, f.tag)) {
      textIDs[f.tag] = TextIDs(*b);
      total += static_cast<int64_t>(textIDs[f.tag].size());
    }
  }
  TProgress progress(report, total);
  try {
    EnsureServerSchema(c);
    TServerTransaction t(c);
    LockServerForWriting(c);
    // Asked again inside the transaction, under the writers' lock: a seat
    // that saved meanwhile is seen.
    if (!ServerDatabaseEmpty(c)) {
      result.error = "Databáze na serveru (" + c.Display() +
                     ") již obsahuje data. Data složky lze převést jen do prázdné databáze.";
      return result;
    }
    for (const TStoreFiles& f : kStoreFiles) {
      TCustomDb* table = StoreOf(stores, f.tag);
      if (!table) continue;
      progress.Log(std::string("Převádím ") + f.recordFile + " (" + DotInteger(table->Count()) + " záznamů)");
      std::string header;
      // An unreadable header falls back to all zeros, which records "no password" and a hash of 0.
      if (!ReadHeader(table->MainPath(), header)) header.assign(TCustomDb::kHeaderSize, '\0');
      const bool passwordSet = DecodeFixed32(U(header) + kMarkerOffset) == TCustomDb::kPasswordMarker;
      c.Exec(
          "INSERT INTO garvel_tables (tbl, width, password_set, password_hash) VALUES ($1, $2, " +
              std::string(passwordSet ? "true" : "false") + ", $3)",
          {TServerParam::Text(f.tag), TServerParam::Int(table->RecordWidth()),
           TServerParam::Int(static_cast<int64_t>(DecodeFixed64(U(header) + kHashOffset)))});
      TBatch rows(c, "INSERT INTO garvel_rows (tbl, slot, id, car_id, head, data) VALUES ", 6);
      std::string record;
      // Every slot is sent, erased ones too, with ID -1, vehicle -1 and a null head, so the export
      // can rebuild the same slot layout.
      for (int slot = 0; slot < table->Count(); ++slot) {
        if (!table->ReadSlot(slot, record))
          throw EGarvelError("Záznam č. " + DotInteger(slot + 1) + " souboru \"" + table->MainPath() +
                             "\" nelze přečíst.");
        const int32_t id = table->IDAt(slot);
        const bool live = id >= 0;
        result.records += live;
        // The head and vehicle beside a row are what the store's own writes
        // keep there.
        const std::string head = live ? ServerRowHead(f.tag, record) : "";
        rows.Add({TServerParam::Text(f.tag), TServerParam::Int(slot), TServerParam::Int(live ? id : -1),
                  TServerParam::Int(live ? ServerRowCarID(f.tag, record) : -1),
                  head.empty() ? TServerParam::Null() : TServerParam::Bytes(head), TServerParam::Bytes(record)});
        progress.Step();
      }
      rows.Flush();
      // The sequence is set from the file header's last ID, not from the highest live ID, so IDs
      // already handed out are not handed out again.
      SetSequence(c, ServerIdSequence(f.tag), table->LastID());

      TBLOBTable* blobs = BlobsOf(stores, f.tag);
      if (!blobs) continue;
      progress.Log(std::string("Převádím ") + f.blobFile + " (" + DotInteger(textIDs[f.tag].size()) + " textů)");
      TBatch texts(c, "INSERT INTO garvel_blobs (tbl, id, data) VALUES ", 3);
      std::string bytes;
      for (int32_t id : textIDs[f.tag]) {
        const int32_t length = blobs->BLOBLength(id);
        // A negative length leaves the buffer empty rather than resizing it to a huge size, and
        // the condition below then refuses that text.
        bytes.resize(static_cast<size_t>(std::max(length, 0)));
        if (length < 0 || blobs->LoadBLOB(id, bytes.data(), length) != length)
          throw EGarvelError("Text č. " + DotInteger(id) + " souboru \"" + blobs->Path() + "\" nelze přečíst.");
        texts.Add({TServerParam::Text(f.tag), TServerParam::Int(id), TServerParam::Bytes(bytes)});
        ++result.texts;
        progress.Step();
      }
      texts.Flush();
      SetSequence(c, ServerBlobSequence(f.tag), blobs->LastID());
    }
    progress.Log("Ukládám na server…");
    t.Commit();
  } catch (const ECancelled&) {
    result.cancelled = true;
    result.error = "Převod byl přerušen; databáze na serveru zůstala prázdná.";
    return result;
  } catch (const std::exception& e) {
    result.error = std::string(e.what()) + "\nNa server nebylo převedeno nic.";
    return result;
  }
  // The server learns what the tables hold now, and which of their pages
  // every seat may read from the indexes alone: the first opening reads the
  // heads without the records. Only speed depends on it, and the server
  // catches up on its own later: a failure here is said, the transfer stands.
  try {
    progress.Log("Připravuji databázi na serveru k rychlému čtení…");
    // `VACUUM` cannot run inside a transaction block, so it runs here, after the commit.
    c.ExecScript("VACUUM ANALYZE garvel_rows");
    c.ExecScript("VACUUM ANALYZE garvel_blobs");
  } catch (const std::exception& e) {
    progress.Log(std::string("Databázi na serveru se nepodařilo připravit k rychlému čtení (") + e.what() +
                 "); data jsou převedena celá.");
  }
  result.ok = true;
  return result;
}

TTransferResult ExportServerToFolder(TServerConnection& c, const std::string& folderIn,
                                     const TTransferReport& report) {
  TTransferResult result;
  std::string folder = folderIn;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  // An existing empty directory is accepted and is removed just before the rename. A
  // non-directory, or a directory with files in it, is refused.
  if (fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec))) {
    result.error = "Složka \"" + folder + "\" již existuje a není prázdná; data ze serveru se zapisují jen do nové složky.";
    return result;
  }
  // The name is made absolute so the parent folder is known even for a relative path such as
  // "data".
  const fs::path target = fs::absolute(folder, ec);
  const fs::path parent = target.parent_path();
  if (!fs::is_directory(parent, ec)) {
    result.error = "Složka \"" + parent.string() + "\" neexistuje.";
    return result;
  }
  // The files take the folder's name only when all of them are complete.
  std::string pattern = (parent / ("." + target.filename().string() + ".garvel-export-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    result.error = "Ve složce \"" + parent.string() + "\" nelze vytvořit dočasnou složku (" + SystemErrorText(errno) + ").";
    return result;
  }
  const std::string temp = WithSlash(pattern);
  // The `error_code` overload of `remove_all` reports failure through `ec` instead of throwing, so
  // the cleanup cannot throw from inside a catch handler.
  auto removeTemp = [&] { fs::remove_all(temp, ec); };
  // Nobody opens the temporary folder: the blob table need not flush between
  // the steps of each text (hundreds of thousands of flushes); every file is
  // flushed whole before the folder takes its name.
  struct TQuickWrites {
    bool was = DurableSaves();
    TQuickWrites() { SetDurableSaves(false); }
    ~TQuickWrites() { SetDurableSaves(was); }
  } quick;
  try {
    // One snapshot for every table: another seat's save meanwhile is either
    // wholly in the files or not at all.
    TServerTransaction t(c);
    // This `SET TRANSACTION` must be the first statement in the transaction that `t` opened; every
    // later `SELECT` then reads the same snapshot.
    c.ExecScript("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    // `to_regclass` yields null for a table that does not exist, so a database without the schema
    // is refused instead of failing on the query below.
    if (c.Exec("SELECT to_regclass('garvel_tables') IS NOT NULL").Bool(0, 0) == false)
      throw EGarvelError("Databáze na serveru (" + c.Display() + ") neobsahuje data programu Garvel.");
    TServerResult counts = c.Exec(
        "SELECT (SELECT count(*) FROM garvel_rows), (SELECT count(*) FROM garvel_blobs), "
        "(SELECT count(*) FROM garvel_tables)");
    // With no rows in `garvel_tables` nothing was ever imported, even if the schema exists.
    if (counts.Int64(0, 2) == 0)
      throw EGarvelError("Databáze na serveru (" + c.Display() + ") neobsahuje data programu Garvel.");
    TProgress progress(report, counts.Int64(0, 0) + counts.Int64(0, 1));
    for (const TStoreFiles& f : kStoreFiles) {
      TServerResult table = c.Exec("SELECT width, password_set, password_hash FROM garvel_tables WHERE tbl = $1",
                                   {TServerParam::Text(f.tag)});
      if (table.Rows() == 0) continue;  // the folder never had it
      const int width = table.Int(0, 0);
      // The width must hold at least the common record header and must fit the 16-bit header field
      // it is written into below.
      if (width < TCustomDb::kCommonHeaderSize || width > 65535)
        throw EGarvelError(std::string("Tabulka ") + f.tag + " na serveru má neplatnou šířku záznamu.");
      // `lastID` is 0 when the sequence was never advanced, which mirrors the `setval(..., 1,
      // false)` case in `SetSequence`.
      const std::string lastSql = "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + ServerIdSequence(f.tag);
      const int64_t lastID = c.Exec(lastSql).Int64(0, 0);
      progress.Log(std::string("Zapisuji ") + f.recordFile);

      // Header: "TCustomDb database" as a counted text, last ID, width,
      // magic, version, and the program password when there is one.
      std::string header(TCustomDb::kHeaderSize, '\0');
      uint8_t* h = reinterpret_cast<uint8_t*>(header.data());
      static const char kTitle[] = "TCustomDb database";
      // The title is stored as a counted text: the first byte holds its length, 18, and the
      // characters follow.
      h[0] = static_cast<uint8_t>(sizeof kTitle - 1);
      std::memcpy(h + 1, kTitle, sizeof kTitle - 1);
      EncodeInt32(h + kLastIdOffset, static_cast<int32_t>(lastID));
      EncodeFixed16(h + kWidthOffset, static_cast<uint16_t>(width));
      EncodeFixed16(h + kMagicOffset, TCustomDb::kMagic);
      EncodeFixed16(h + kVersionOffset, 1);
      // Without a password the marker and the hash stay zero.
      if (table.Bool(0, 1)) {
        EncodeFixed32(h + kMarkerOffset, TCustomDb::kPasswordMarker);
        EncodeFixed64(h + kHashOffset, static_cast<uint64_t>(table.Int64(0, 2)));
      }
      TOutFile out(temp + f.recordFile);
      out.Write(header.data(), header.size());
      // Rows by slot, a block at a time; a slot the server lacks (never
      // expected) is written erased.
      int next = 0;
      for (;;) {
        TServerResult rows =
            c.Exec("SELECT slot, id, data FROM garvel_rows WHERE tbl = $1 AND slot >= $2 ORDER BY slot LIMIT 5000",
                   {TServerParam::Text(f.tag), TServerParam::Int(next)});
        if (rows.Rows() == 0) break;
        for (int i = 0; i < rows.Rows(); ++i) {
          const int slot = rows.Int(i, 0);
          // Gaps are filled with erased slots: `width` zero bytes with -1 in the first four. For
          // example, if `next` is 3 and the row's slot is 5, slots 3 and 4 are written erased
          // before slot 5.
          for (; next < slot; ++next) {
            std::string erased(static_cast<size_t>(width), '\0');
            EncodeInt32(reinterpret_cast<uint8_t*>(erased.data()), -1);
            out.Write(erased.data(), erased.size());
          }
          int length = 0;
          const char* data = rows.Raw(i, 2, length);
          if (length != width)
            throw EGarvelError(std::string("Záznam na pozici ") + DotInteger(slot) + " tabulky " + f.tag +
                               " na serveru má jinou délku než tabulka.");
          out.Write(data, static_cast<size_t>(length));
          result.records += rows.Int(i, 1) >= 0;
          ++next;
          progress.Step();
        }
      }
      out.Close();

      // An empty `blobFile` means the table has no texts.
      if (!*f.blobFile) continue;
      progress.Log(std::string("Zapisuji ") + f.blobFile);
      const std::string blobPath = temp + f.blobFile;
      {
        CRealFileSystem realFs;
        TBLOBTable blobs;
        // The blob file is built by the blob table itself. `from` then pages through the texts by
        // ID, 2000 at a time, always fetching IDs above the last one written.
        blobs.Create(S_FileName{blobPath, &realFs});
        int32_t from = 0;
        for (;;) {
          TServerResult texts = c.Exec(
              "SELECT id, data FROM garvel_blobs WHERE tbl = $1 AND id > $2 ORDER BY id LIMIT 2000",
              {TServerParam::Text(f.tag), TServerParam::Int(from)});
          if (texts.Rows() == 0) break;
          for (int i = 0; i < texts.Rows(); ++i) {
            from = texts.Int(i, 0);
            int length = 0;
            const char* data = texts.Raw(i, 1, length);
            if (!blobs.SaveBLOB(from, data, length))
              throw EGarvelError("Soubor \"" + blobPath + "\" nelze zapsat.");
            ++result.texts;
            progress.Step();
          }
        }
        blobs.Close();
      }
      // The last text ID comes from the server sequence, not from the texts written, so an ID
      // handed out but left unused stays used. When the sequence was never advanced, the ELSE
      // branch writes 1 here, where the record file above gets 0.
      const std::string blobLastSql =
          "SELECT CASE WHEN is_called THEN last_value ELSE 1 END FROM " + ServerBlobSequence(f.tag);
      // The header field is patched only after `blobs.Close()`, once the blob table is done with
      // the file.
      PatchInt32(blobPath, kBlobLastIdOffset, static_cast<int32_t>(c.Exec(blobLastSql).Int64(0, 0)));
      // Durable saves are off, so each blob file is flushed here before the folder can take its
      // name.
      FlushFile(blobPath);
    }
    t.Commit();
    progress.Log("Dokončuji složku " + target.string());
  } catch (const ECancelled&) {
    removeTemp();
    result.cancelled = true;
    result.error = "Zápis byl přerušen; složka \"" + folder + "\" nebyla vytvořena.";
    return result;
  } catch (const std::exception& e) {
    removeTemp();
    result.error = e.what();
    return result;
  }
  // An empty folder of the target's name gives way; anything else that
  // appeared meanwhile stays and the copy with it.
  if (fs::is_directory(target, ec) && fs::is_empty(target, ec)) fs::remove(target, ec);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    result.error = "Složku \"" + temp + "\" nelze přejmenovat na \"" + target.string() + "\" (" +
                   SystemErrorText(errno) + ").";
    removeTemp();
    return result;
  }
  result.ok = true;
  return result;
}
