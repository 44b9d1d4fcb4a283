/*
 * Caches a data file's slot bytes and an index in a file in the user's cache folder, named after
 * the data file's canonical path. A cache counts only while its header matches the data file's
 * stamp (size, times, inode, device), the layout, the slot width and the slot count.
 * WriteSlotCache writes a temporary file and renames it over the cache. TSlotCacheReader::Open
 * checks the header and the exact file length. ReadSlotBytes then reads the slot bytes and checks
 * them as a whole, while ReadIndex reads the index on demand, whole blocks at a time, each checked
 * against a block-sum table that is itself checked once. SlotCacheOptions is one shared static for
 * all callers.
 */
#include "storage/SlotCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "storage/Coding.h"

namespace {

// Header of the cache file, all little-endian:
//    0  16  "Garvel slot head"
//   16   4  version 2
//   20   4  layout (the store's own tag)
//   24   4  bytes per slot
//   28   4  length of the data file's path
//   32   8  slots
//   40  40  stamp: size, mtime ns, ctime ns, inode, device
//   80   8  checksum of the slot bytes
//   88   8  bytes of the index
//   96   8  checksum of the index's block checksums
//  104   8  checksum of the header's bytes before it and of the path
//  112      the data file's path, the slot bytes, the index, then one 8-byte
//           checksum per kSlotCacheIndexBlock bytes of the index
constexpr char kMagic[16] = {'G', 'a', 'r', 'v', 'e', 'l', ' ', 's', 'l', 'o', 't', ' ', 'h', 'e', 'a', 'd'};
// Fixed part only; the path follows, so the real header is kHeader plus the path length.
constexpr size_t kHeader = 112;
constexpr uint32_t kVersion = 2;

// Four independent lanes, so that the hash keeps up with reading.
uint64_t Checksum(const uint8_t* p, size_t n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  // The lanes start from the length, so the length enters the hash.
  uint64_t lane[4] = {n, n ^ 0x5851F42D4C957F2DULL, n ^ 0x14057B7EF767814FULL, n ^ 0xD6E8FEB86659FD93ULL};
  size_t i = 0;
  // Whole 32-byte chunks, 8 bytes per lane.
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      lane[k] = (lane[k] ^ DecodeFixed64(p + i + 8 * static_cast<size_t>(k))) * kMul;
      lane[k] ^= lane[k] >> 31;
    }
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
  // Fewer than 32 bytes are left here, taken one at a time; for example, n = 70 gives two chunks
  // and 6 tail bytes.
  for (; i < n; ++i) h = (h ^ p[i]) * kMul;
  return h ^ (h >> 29);
}

// The header's fields before its own checksum, and the path after it.
uint64_t HeaderChecksum(const uint8_t* header, const std::string& path) {
  // The path lies outside the 104 fixed bytes, so it is hashed on its own and folded in.
  return Checksum(header, 104) ^ (Checksum(reinterpret_cast<const uint8_t*>(path.data()), path.size()) * 3);
}

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  // If realpath fails, the path is used as given.
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The first non-empty source wins: options.folder, GARVEL_CACHE_DIR, XDG_CACHE_HOME/Garvel, then
// HOME/.cache/Garvel. "" leaves SlotCachePath empty, and no cache is read or written.
std::string CacheFolder() {
  const TSlotCacheOptions& o = SlotCacheOptions();
  if (!o.folder.empty()) return o.folder;
  if (const char* d = std::getenv("GARVEL_CACHE_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/Garvel";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/Garvel";
  return "";
}

bool MakeFolders(const std::string& folder) {
  // Makes each prefix that ends before a '/', then the whole path. For "/a/b" that is mkdir "/a",
  // then "/a/b"; starting at 1 skips "/".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  // EEXIST also comes for a plain file, so the result must still be checked to be a directory.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Open compares these 40 bytes with the header byte for byte.
void EncodeStamp(uint8_t* p, const TFileStamp& s) {
  EncodeFixed64(p, static_cast<uint64_t>(s.size));
  EncodeFixed64(p + 8, static_cast<uint64_t>(s.mtimeNs));
  EncodeFixed64(p + 16, static_cast<uint64_t>(s.ctimeNs));
  EncodeFixed64(p + 24, s.inode);
  EncodeFixed64(p + 32, s.device);
}

bool ReadAll(int fd, uint8_t* p, size_t n, off_t offset) {
  size_t done = 0;
  while (done < n) {
    // pread keeps the file position and loops on short reads. A return of 0 (end of file) is a
    // failure, and EINTR is retried.
    const ssize_t got = pread(fd, p + done, n - done, offset + static_cast<off_t>(done));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    // Writes at the file position, looping on short writes; EINTR is retried.
    const ssize_t put = write(fd, p + done, n - done);
    if (put <= 0) {
      if (put < 0 && errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool StampOfFile(int fd, TFileStamp& stamp) {
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  stamp.size = st.st_size;
  // Nanosecond times; a change in any stamp field invalidates the cache.
  stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.inode = st.st_ino;
  stamp.device = st.st_dev;
  return true;
}

TSlotCacheOptions& SlotCacheOptions() {
  static TSlotCacheOptions options;
  return options;
}

bool SlotCacheWanted(int64_t slots, int64_t bytes) {
  const TSlotCacheOptions& o = SlotCacheOptions();
  // Either threshold alone is enough.
  return slots >= o.minSlots || bytes >= o.minBytes;
}

std::string SlotCachePath(const std::string& dataPath) {
  const std::string folder = CacheFolder();
  if (folder.empty()) return "";
  const std::string canonical = CanonicalPath(dataPath);
  // "slots-" plus 16 hex digits plus ".cache" is 28 characters, which fits in 40. Paths that
  // resolve to one file share one cache.
  char name[40];
  std::snprintf(name, sizeof name, "slots-%016llx.cache",
                static_cast<unsigned long long>(
                    Checksum(reinterpret_cast<const uint8_t*>(canonical.data()), canonical.size())));
  return folder + "/" + name;
}

bool TSlotCacheReader::Open(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout,
                            uint32_t bytesPerSlot, int64_t slots) {
  Close();
  const std::string path = SlotCachePath(dataPath);
  // Negative counts are refused before they are cast to unsigned below.
  if (path.empty() || slots < 0) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string canonical = CanonicalPath(dataPath);
  const size_t headBytes = kHeader + canonical.size();
  struct stat st{};
  std::vector<uint8_t> head(headBytes);
  bool ok = fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) >= headBytes &&
            ReadAll(fd, head.data(), headBytes, 0);
  uint8_t expected[40];
  EncodeStamp(expected, stamp);
  const uint8_t* h = head.data();
  // Every field must match what the caller has now, including the path stored after the fixed
  // header.
  ok = ok && std::memcmp(h, kMagic, 16) == 0 && DecodeFixed32(h + 16) == kVersion && DecodeFixed32(h + 20) == layout &&
       DecodeFixed32(h + 24) == bytesPerSlot && DecodeFixed32(h + 28) == canonical.size() &&
       DecodeFixed64(h + 32) == static_cast<uint64_t>(slots) && std::memcmp(h + 40, expected, 40) == 0 &&
       std::memcmp(h + kHeader, canonical.data(), canonical.size()) == 0;
  if (ok) {
    ok = DecodeFixed64(h + 104) == HeaderChecksum(h, canonical);
  }
  const uint64_t slotBytes = static_cast<uint64_t>(slots) * bytesPerSlot;
  const uint64_t indexSize = ok ? DecodeFixed64(h + 88) : 0;
  const uint64_t blocks = (indexSize + kSlotCacheIndexBlock - 1) / kSlotCacheIndexBlock;
  // The 2^40 cap keeps the length sum from overflowing. The file must be exactly head, slots,
  // index and 8 bytes per index block; for example, an index of two blocks plus one byte needs 24
  // bytes of sums.
  ok = ok && indexSize < (uint64_t{1} << 40) &&
       static_cast<uint64_t>(st.st_size) == headBytes + slotBytes + indexSize + 8 * blocks;
  if (!ok) {
    close(fd);
    return false;
  }
  // Only offsets and expected checksums are kept; data is read later on demand.
  fd_ = fd;
  slotsAt_ = headBytes;
  slotBytes_ = slotBytes;
  slotSum_ = DecodeFixed64(h + 80);
  indexSize_ = indexSize;
  blockSumsSum_ = DecodeFixed64(h + 96);
  return true;
}

void TSlotCacheReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  indexSize_ = 0;
  blockSums_.clear();
  blockSumsRead_ = false;
  index_.reset();
  // Clears the lazy index state so that a reopened reader reuses no blocks from another file.
  checked_.clear();
}

bool TSlotCacheReader::ReadSlotBytes(std::vector<uint8_t>& data) {
  // The slot bytes go straight where the caller wants them.
  data.resize(static_cast<size_t>(slotBytes_));
  const bool ok = fd_ >= 0 && ReadAll(fd_, data.data(), data.size(), static_cast<off_t>(slotsAt_)) &&
                  slotSum_ == Checksum(data.data(), data.size());
  // On a mismatch the caller gets no partial bytes.
  if (!ok) data.clear();
  return ok;
}

bool TSlotCacheReader::LoadBlockSums() {
  if (blockSumsRead_) return !blockSums_.empty() || indexSize_ == 0;
  // Set before reading, so a failure sticks: later calls fail unless the index is empty.
  blockSumsRead_ = true;
  const size_t blocks = static_cast<size_t>((indexSize_ + kSlotCacheIndexBlock - 1) / kSlotCacheIndexBlock);
  std::vector<uint8_t> bytes(8 * blocks);
  // The sums table lies right after the index, and its own checksum comes from the header.
  if (fd_ < 0 || !ReadAll(fd_, bytes.data(), bytes.size(), static_cast<off_t>(slotsAt_ + slotBytes_ + indexSize_)) ||
      Checksum(bytes.data(), bytes.size()) != blockSumsSum_)
    return false;
  blockSums_.resize(blocks);
  for (size_t k = 0; k < blocks; ++k) blockSums_[k] = DecodeFixed64(bytes.data() + 8 * k);
  return true;
}

bool TSlotCacheReader::LoadBlocks(uint64_t first, uint64_t last) {
  const uint64_t from = first * kSlotCacheIndexBlock;
  // The last block may be short, so the range is clipped at indexSize_.
  const uint64_t to = std::min<uint64_t>((last + 1) * kSlotCacheIndexBlock, indexSize_);
  uint8_t* at = index_.get() + from;
  if (!ReadAll(fd_, at, static_cast<size_t>(to - from), static_cast<off_t>(slotsAt_ + slotBytes_ + from)))
    return false;
  for (uint64_t b = first; b <= last; ++b, at += kSlotCacheIndexBlock) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kSlotCacheIndexBlock, to - b * kSlotCacheIndexBlock));
    // A block that fails stays unchecked and is read again next time. Blocks before it in the run
    // stay checked.
    if (Checksum(at, length) != blockSums_[static_cast<size_t>(b)]) return false;
    checked_[static_cast<size_t>(b)] = true;
  }
  return true;
}

bool TSlotCacheReader::ReadIndex(uint64_t offset, size_t n, uint8_t* out) {
  if (n == 0) return offset <= indexSize_;
  // Written as n > indexSize_ - offset so that offset + n cannot overflow.
  if (fd_ < 0 || offset > indexSize_ || n > indexSize_ - offset || !LoadBlockSums()) return false;
  if (!index_) {
    index_.reset(new uint8_t[static_cast<size_t>(indexSize_)]);  // not filled: pages are taken where read
    checked_.assign(blockSums_.size(), false);
  }
  // Whole blocks are read, so that each can be checked; runs of blocks not
  // read yet with one read each.
  const uint64_t first = offset / kSlotCacheIndexBlock;
  // The block of the range's last byte; with blocks of 4096, offset 4000 and n 200 give blocks 0
  // and 1.
  const uint64_t last = (offset + n - 1) / kSlotCacheIndexBlock;
  for (uint64_t b = first; b <= last;) {
    if (checked_[static_cast<size_t>(b)]) {
      ++b;
      continue;
    }
    uint64_t e = b;
    while (e + 1 <= last && !checked_[static_cast<size_t>(e + 1)]) ++e;
    if (!LoadBlocks(b, e)) return false;
    b = e + 1;
  }
  // Every block under the range is checked by now.
  std::memcpy(out, index_.get() + offset, n);
  return true;
}

bool ReadSlotCache(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout, uint32_t bytesPerSlot,
                   int64_t slots, std::vector<uint8_t>& data) {
  TSlotCacheReader reader;
  return reader.Open(dataPath, stamp, layout, bytesPerSlot, slots) && reader.ReadSlotBytes(data);
}

bool WriteSlotCache(const std::string& dataPath, const TFileStamp& stamp, uint32_t layout, uint32_t bytesPerSlot,
                    int64_t slots, const std::vector<uint8_t>& data, const std::vector<uint8_t>& index) {
  const TSlotCacheOptions& o = SlotCacheOptions();
  // No cache is written for a file below both thresholds or for a data buffer of the wrong size.
  if (!SlotCacheWanted(slots, stamp.size) || data.size() != static_cast<size_t>(slots) * bytesPerSlot) return false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // No cache is written for a data file whose mtime or ctime is less than quietNs old.
  if (nowNs - stamp.ctimeNs < o.quietNs || nowNs - stamp.mtimeNs < o.quietNs) return false;
  const std::string path = SlotCachePath(dataPath);
  if (path.empty() || !MakeFolders(path.substr(0, path.rfind('/')))) return false;
  const std::string canonical = CanonicalPath(dataPath);
  const size_t blocks = (index.size() + kSlotCacheIndexBlock - 1) / kSlotCacheIndexBlock;
  std::vector<uint8_t> sums(8 * blocks);
  for (size_t k = 0; k < blocks; ++k) {
    const size_t at = k * kSlotCacheIndexBlock;
    // The last block's checksum covers only its remaining bytes.
    EncodeFixed64(sums.data() + 8 * k,
                  Checksum(index.data() + at, std::min(kSlotCacheIndexBlock, index.size() - at)));
  }
  std::vector<uint8_t> head(kHeader + canonical.size());
  std::memcpy(head.data(), kMagic, 16);
  EncodeFixed32(head.data() + 16, kVersion);
  EncodeFixed32(head.data() + 20, layout);
  EncodeFixed32(head.data() + 24, bytesPerSlot);
  EncodeFixed32(head.data() + 28, static_cast<uint32_t>(canonical.size()));
  EncodeFixed64(head.data() + 32, static_cast<uint64_t>(slots));
  EncodeStamp(head.data() + 40, stamp);
  EncodeFixed64(head.data() + 80, Checksum(data.data(), data.size()));
  EncodeFixed64(head.data() + 88, index.size());
  EncodeFixed64(head.data() + 96, Checksum(sums.data(), sums.size()));
  std::memcpy(head.data() + kHeader, canonical.data(), canonical.size());
  // Computed last, once every field before offset 104 and the path are in place.
  EncodeFixed64(head.data() + 104, HeaderChecksum(head.data(), canonical));
  std::string temp = path + ".XXXXXX";
  // The temporary file sits in the cache folder, so the rename stays within it.
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, head.data(), head.size()) && WriteAll(fd, data.data(), data.size()) &&
            WriteAll(fd, index.data(), index.size()) && WriteAll(fd, sums.data(), sums.size());
  // A close failure also fails the write.
  ok = close(fd) == 0 && ok;
  // Readers check the whole file, so a cache is never half there; the
  // rename makes the switch in one step for readers that come later.
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  // On failure the temporary file is removed, and any older cache at `path` is left as it was.
  if (!ok) std::remove(temp.c_str());
  return ok;
}
