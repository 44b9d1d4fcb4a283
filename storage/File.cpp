/*
 * Wraps a POSIX file descriptor for positioned binary reads and writes, and builds text files and
 * whole-file helpers on it. TFile keeps the path, the descriptor, a current position for Read and
 * Write, and the last error text. Open accepts only regular files and can take a non-blocking
 * exclusive flock. IoFaults checks can make opens, renames or writes fail, and a write budget
 * imitates a full disk. TTextFile buffers reads in 64 KB chunks and converts every line between
 * UTF-8 and CP1250.
 */
#include "storage/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/Codec.h"
#include "storage/IoFaults.h"

TFile::~TFile() { Close(); }

TFile::TFile(TFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(other.fd_),
      position_(other.position_),
      writeBudget_(other.writeBudget_),
      error_(std::move(other.error_)) {
  // The moved-from object's destructor must not close the descriptor this object now owns.
  other.fd_ = -1;
}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    position_ = other.position_;
    writeBudget_ = other.writeBudget_;
    error_ = std::move(other.error_);
    other.fd_ = -1;
  }
  return *this;
}

// Only names the file; Open must follow before any I/O.
void TFile::Assign(const std::string& realPath) {
  Close();
  path_ = realPath;
  error_.clear();
}

bool TFile::Fail(const std::string& what) {
  // Relies on errno from the call that just failed. It always returns false, so callers can write
  // return Fail(...).
  error_ = what + ": " + path_ + ": " + std::strerror(errno);
  return false;
}

// Data files are regular files only: opening a named pipe would wait for a
// writer for ever, and a device or a folder is no data file. The file is
// opened without blocking, looked at, and then used as usual.
bool TFile::KeepIfRegular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    error_ = "Není obyčejný soubor: " + path_;
    return false;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was needed only for the open; later reads and writes block as usual.
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return true;
}

bool TFile::Open(Mode mode, bool exclusiveWriter) {
  Close();
  error_.clear();
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  if (IoOpenFails(path_) || (mode != Mode::Read && IoWriteOpenFails(path_))) return Fail("Cannot open file");
  // A negative budget means unlimited; see WriteAt.
  writeBudget_ = IoWriteBudget(path_);
  if (exclusiveWriter && mode == Mode::Create) {
    // Take the lock before truncating so that a running writer's file survives.
    int fd = ::open(path_.c_str(), (flags & ~O_TRUNC), 0644);
    if (fd < 0) return Fail("Cannot open file");
    if (!KeepIfRegular(fd)) return false;
    // LOCK_NB fails at once when another process holds the lock, instead of waiting. errno is
    // saved because close may overwrite it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      errno = e;
      error_ = "File is being written by another program: " + path_;
      return false;
    }
    if (::ftruncate(fd, 0) != 0) {
      int e = errno;
      ::close(fd);
      errno = e;
      return Fail("Cannot truncate file");
    }
    fd_ = fd;
    position_ = 0;
    return true;
  }
  // A special file is refused before O_TRUNC could touch it.
  int fd = ::open(path_.c_str(), flags & ~O_TRUNC, 0644);
  if (fd < 0) return Fail("Cannot open file");
  if (!KeepIfRegular(fd)) return false;
  if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return Fail("Cannot truncate file");
  }
  // Reached with exclusiveWriter only in Read or ReadWrite mode, since Create with a lock takes
  // the branch above.
  if (exclusiveWriter && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    error_ = "File is being written by another program: " + path_;
    return false;
  }
  fd_ = fd;
  position_ = 0;
  return true;
}

void TFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // also releases the lock
    fd_ = -1;
  }
  position_ = 0;
}

// Returns -1 when the file is not open or fstat fails.
int64_t TFile::Size() const {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

// Loops over short reads and EINTR and stops early at end of file, so the count returned may be
// smaller than asked. It returns -1 on error and never moves position_.
int64_t TFile::ReadSomeAt(int64_t offset, void* buffer, size_t count) {
  if (fd_ < 0) { error_ = "File not open: " + path_; return -1; }
  size_t done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::pread(fd_, p + done, count - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Read error");
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// Demands every byte; a short read is reported as a truncated file.
bool TFile::ReadAt(int64_t offset, void* buffer, size_t count) {
  int64_t n = ReadSomeAt(offset, buffer, count);
  if (n < 0) return false;
  if (static_cast<size_t>(n) != count) {
    error_ = "Read past end of file (truncated): " + path_;
    return false;
  }
  return true;
}

bool TFile::WriteAt(int64_t offset, const void* data, size_t count) {
  if (fd_ < 0) { error_ = "File not open: " + path_; return false; }
  size_t done = 0;
  const char* p = static_cast<const char*>(data);
  // A test's full disk: what fits goes to the file, then the error.
  size_t allowed = count;
  // With a budget of 100 and a count of 250, 100 bytes are written, the budget drops to 0 and
  // ENOSPC is reported. Every later write then writes nothing and fails.
  if (writeBudget_ >= 0 && static_cast<uint64_t>(writeBudget_) < count) allowed = static_cast<size_t>(writeBudget_);
  while (done < allowed) {
    ssize_t n = ::pwrite(fd_, p + done, allowed - done, offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("Write error");
    }
    done += static_cast<size_t>(n);
  }
  if (writeBudget_ >= 0) {
    writeBudget_ -= static_cast<int64_t>(done);
    if (done < count) {
      errno = ENOSPC;
      return Fail("Write error");
    }
  }
  return true;
}

// Advances the position by the bytes actually read; returns 0 at end of file.
int64_t TFile::Read(void* buffer, size_t count) {
  int64_t n = ReadSomeAt(position_, buffer, count);
  if (n > 0) position_ += n;
  return n;
}

// The position advances only when the whole write succeeded.
bool TFile::Write(const void* data, size_t count) {
  if (!WriteAt(position_, data, count)) return false;
  position_ += static_cast<int64_t>(count);
  return true;
}

// Only sets the position; an offset past the end is allowed, and a later write there extends the
// file.
bool TFile::Seek(int64_t offset) {
  if (offset < 0) { error_ = "Negative seek: " + path_; return false; }
  position_ = offset;
  return true;
}

bool TFile::Truncate(int64_t size) {
  if (fd_ < 0) { error_ = "File not open: " + path_; return false; }
  if (::ftruncate(fd_, size) != 0) return Fail("Cannot truncate file");
  return true;
}

bool TFile::Flush() {
  if (fd_ < 0) return false;
  if (::fdatasync(fd_) != 0) return Fail("Cannot flush file");
  return true;
}

bool TTextFile::Rewrite() {
  // Clearing the buffer state keeps bytes from an earlier read out of the new file's reads.
  buffer_.clear(); bufferPos_ = 0; eof_ = false;
  return file_.Open(TFile::Mode::Create);
}

bool TTextFile::Append() {
  buffer_.clear(); bufferPos_ = 0; eof_ = false;
  if (IoWriteOpenFails(file_.Path())) return false;
  // ReadWrite mode lacks O_CREAT, so a missing file is created by this separate open first.
  // Writing then starts at the current end.
  int fd = ::open(file_.Path().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd >= 0) ::close(fd);
  if (!file_.Open(TFile::Mode::ReadWrite)) return false;
  return file_.Seek(file_.Size());
}

bool TTextFile::Reset() {
  buffer_.clear(); bufferPos_ = 0; eof_ = false;
  return file_.Open(TFile::Mode::Read);
}

void TTextFile::Close() { file_.Close(); }

bool TTextFile::Write(const std::string& utf8Text) {
  std::string bytes = Utf8ToCp1250(utf8Text);
  return file_.Write(bytes.data(), bytes.size());
}

bool TTextFile::WriteLine(const std::string& utf8Line) { return Write(utf8Line + "\r\n"); }

// Drops already consumed bytes before appending, so the buffer holds only unread data. eof_ stays
// set once a read returns 0 or fails.
bool TTextFile::FillBuffer() {
  if (eof_) return false;
  buffer_.erase(0, bufferPos_);
  bufferPos_ = 0;
  char chunk[65536];
  int64_t n = file_.Read(chunk, sizeof chunk);
  if (n <= 0) { eof_ = true; return false; }
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

// LF, CR and CRLF all end a line. A last line without an ending is still returned; false only when
// nothing is left.
bool TTextFile::ReadLine(std::string& utf8Line) {
  std::string bytes;
  for (;;) {
    if (bufferPos_ >= buffer_.size() && !FillBuffer()) {
      if (bytes.empty()) return false;
      break;
    }
    char c = buffer_[bufferPos_++];
    if (c == '\n') break;
    if (c == '\r') {
      // A CR at the end of a chunk loads the next chunk, so a CRLF split between chunks does not
      // yield an extra empty line.
      if (bufferPos_ >= buffer_.size()) FillBuffer();
      if (bufferPos_ < buffer_.size() && buffer_[bufferPos_] == '\n') ++bufferPos_;
      break;
    }
    bytes.push_back(c);
  }
  utf8Line = Cp1250ToUtf8(bytes);
  return true;
}

bool ReadWholeFile(const std::string& realPath, std::string& bytes) {
  TFile f;
  f.Assign(realPath);
  if (!f.Open(TFile::Mode::Read)) return false;
  int64_t size = f.Size();
  if (size < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  int64_t n = f.ReadSomeAt(0, bytes.data(), bytes.size());
  if (n < 0) return false;
  // Keeps only the bytes actually read, in case the file shrank after Size.
  bytes.resize(static_cast<size_t>(n));
  return true;
}

bool WriteWholeFile(const std::string& realPath, const std::string& bytes) {
  TFile f;
  f.Assign(realPath);
  return f.Open(TFile::Mode::Create) && f.WriteAt(0, bytes.data(), bytes.size());
}

// The content is written to a .tmp file and synced before rename replaces the target, so the name
// never points at a half-written file. The temporary file is removed on any failure.
bool ReplaceWholeFile(const std::string& realPath, const std::string& bytes) {
  const std::string temporary = realPath + ".tmp";
  TFile f;
  f.Assign(temporary);
  bool ok = f.Open(TFile::Mode::Create) && f.WriteAt(0, bytes.data(), bytes.size()) && f.Flush();
  f.Close();
  if (ok && !IoEntryChangeFails(realPath) && std::rename(temporary.c_str(), realPath.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}
