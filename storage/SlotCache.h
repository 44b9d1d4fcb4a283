#pragma once
// A side file that keeps, for a large record file, the few bytes of every
// slot that opening the store needs (ID, vehicle, kind, dates, flags), so
// that opening does not read the whole record file.
//
// It is a cache and nothing more: it lives in the user's cache folder, never
// beside the data, is derived from the record file alone, and is used only
// while it matches the file's size, change times, inode and device and its
// own checksum. Anything else (a changed, truncated or replaced file, a
// damaged or foreign cache) makes the store scan the file as before and
// write a new cache; a program that does not know the cache never sees it.
//
// A cache is written only for a file that has not changed for a while
// (SlotCacheOptions().quietNs): file times advance in coarse steps, and a
// write in the same step as the stamp would otherwise go unnoticed.
//
// Besides the bytes of every slot, a cache may hold an index of the store's
// own making (for example each vehicle's slots), read piece by piece: a
// command that wants one vehicle reads a few kilobytes instead of the whole
// cache. The index is checked in blocks of kSlotCacheIndexBlock bytes, each
// with its own checksum, so a piece is trusted only when its blocks are whole.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A file as it is on disk, to tell whether something derived from it is
// still current.
struct TFileStamp {
  int64_t size = -1;
  int64_t mtimeNs = 0, ctimeNs = 0;
  uint64_t inode = 0, device = 0;
  bool operator==(const TFileStamp&) const = default;
};

// False when the descriptor cannot be examined.
bool StampOfFile(int fd, TFileStamp& stamp);

struct TSlotCacheOptions {
  // Files with fewer slots and fewer bytes are scanned quickly enough. A scan
  // touches every page of a file of wide slots, so bytes count as well: a
  // table of a few thousand customers costs a command that reads one vehicle
  // more than the rest of its work.
  int64_t minSlots = 4096;
  int64_t minBytes = 512 << 10;
  int64_t quietNs = 1000000000LL;  // the file unchanged this long before a cache is written
  std::string folder;              // empty: $GARVEL_CACHE_DIR, $XDG_CACHE_HOME/Garvel or ~/.cache/Garvel
};
// Process-wide; tests shorten the times and choose the folder.
TSlotCacheOptions& SlotCacheOptions();

// Whether a data file of `slots` slots and `bytes` bytes is worth a cache.
bool SlotCacheWanted(int64_t slots, int64_t bytes);

// The cache file of a data file (by its absolute path).
std::string SlotCachePath(const std::string& dataPath);

constexpr size_t kSlotCacheIndexBlock = 4096;

// An open cache whose header matches the data file: its slot bytes and its
// index are read when asked for. The cache file stays open, so what is read
// later is what was checked now even when a newer cache replaces it.
class TSlotCacheReader {
 public:
  TSlotCacheReader() = default;
  ~TSlotCacheReader() { Close(); }
  TSlotCacheReader(const TSlotCacheReader&) = delete;
  TSlotCacheReader& operator=(const TSlotCacheReader&) = delete;

  // False (and nothing open) unless the cache of `dataPath` was made for the
  // file as `stamp` describes it, with the same layout and number of slots,
  // and its header and size are whole.
  bool Open(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout, uint32_t bytesPerSlot,
            int64_t slots);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Every slot's bytes; false when they cannot be read or fail their checksum.
  bool ReadSlotBytes(std::vector<uint8_t>& data);
  uint64_t IndexSize() const { return indexSize_; }
  // `n` bytes of the index from `offset`; false when they are outside it,
  // cannot be read or a block they lie in fails its checksum.
  bool ReadIndex(uint64_t offset, size_t n, uint8_t* out);

 private:
  bool LoadBlockSums();
  bool LoadBlocks(uint64_t first, uint64_t last);
  int fd_ = -1;
  uint64_t slotBytes_ = 0, slotSum_ = 0;
  uint64_t slotsAt_ = 0;  // where the slot bytes start in the cache file
  uint64_t indexSize_ = 0, blockSumsSum_ = 0;
  std::vector<uint64_t> blockSums_;  // read with the first piece of the index
  bool blockSumsRead_ = false;
  // The index's blocks read and checked so far, in place; memory is taken
  // only where a block has been read.
  std::unique_ptr<uint8_t[]> index_;
  std::vector<bool> checked_;
};

// The cached bytes of every slot (`bytesPerSlot` each) when the cache of
// `dataPath` was made for the file as `stamp` describes it, with the same
// `layout` and number of slots, and is whole. False otherwise.
bool ReadSlotCache(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout, uint32_t bytesPerSlot,
                   int64_t slots, std::vector<uint8_t>& data);

// Writes the cache, with `index` after the slot bytes (under a temporary
// name, then renamed into place). False when nothing was written: too few
// slots, a file changed too recently, or the cache folder cannot be written
// — none of which matters but for speed.
bool WriteSlotCache(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout, uint32_t bytesPerSlot,
                    int64_t slots, const std::vector<uint8_t>& data, const std::vector<uint8_t>& index = {});
