/*
 * Replaces a file's contents through a hidden temporary file in the same folder. The bytes are
 * written, flushed with `fsync` and closed, then renamed over the target, so the target holds
 * either the old or the new contents.
 */
#include "documents/StoredFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "storage/NumberText.h"
#include "storage/Random.h"

// "/data/a.txt" gives "/data/.a.txt.N.tmp" plus `extension`, with N below 1000000; a bare name
// stays in the current folder.
std::string HiddenTempBeside(const std::string& realPath, const std::string& extension) {
  size_t slash = realPath.rfind('/');
  std::string folder = slash == std::string::npos ? "" : realPath.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? realPath : realPath.substr(slash + 1);
  return folder + "." + name + "." + DotInteger(RandomBelow(1000000)) + ".tmp" + extension;
}

bool ReplaceFileContents(const std::string& realPath, const std::string& bytes, std::string& error) {
  const std::string temp = HiddenTempBeside(realPath, "");
  // `O_EXCL` fails rather than reuse a file that already has this random name.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a zero-byte write counts as failure, which keeps the loop
    // from spinning.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  // Renaming within one folder stays on one file system, where POSIX `rename` replaces the target
  // atomically.
  if (ok && std::rename(temp.c_str(), realPath.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok) unlink(temp.c_str());
  return ok;
}
