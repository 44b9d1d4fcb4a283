/*
 * Copies an attachment tree either as an attached copy (`Attach`) or as part of a move (`Move`),
 * and records every entry that could not be copied instead of stopping at the first.
 * `TTreeCopier::Entry` sorts each path by its type into `Link`, `Folder` or `File`, and `Folder`
 * calls `Entry` again for each name it lists, in sorted order. All failures collect in
 * `result.notCopied`. `CopyAttachmentTree` drives one copier from the top entry and sets `ok` from
 * that list. `SameTree` checks a finished copy against its original, and `NotCopiedText` turns the
 * failure list into message lines relative to a root folder.
 */
#include "catalogues/AttachmentCopy.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogues/AttachmentNames.h"
#include "storage/NumberText.h"
#include "storage/SystemErrorText.h"

namespace {

// This marks a folder reached through a link. It is negative so that `NotCopiedText` can tell it
// apart from errno values, which are above zero, and from 0, which stands for an entry kind that
// cannot be copied.
constexpr int kLinkedFolder = -1;

// Names in a folder, "." and ".." left out; false when it cannot be listed.
bool FolderNames(const std::string& folder, std::set<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  // `errno` is cleared because `readdir` returns null both at the end and on failure; only a
  // changed `errno` means failure.
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  const bool ok = errno == 0;
  ::closedir(dir);
  return ok;
}

bool LinkTarget(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  // A result filling the whole buffer may be cut short, so it counts as failure. `readlink` adds
  // no terminator, hence the length-based assign.
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<size_t>(n));
  return true;
}

// Extra `flags` (`O_DIRECTORY` for folders) let the same open-and-fsync serve folders as well as
// files.
bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

class TTreeCopier {
 public:
  explicit TTreeCopier(TTreeCopyKind kind) : kind_(kind) {}

  void Entry(const std::string& from, const std::string& to, bool top) {
    struct stat st;
    // An attached copy takes what a link names; a move keeps links as they
    // are. The entry chosen by the user is always what it leads to.
    const bool follow = kind_ == TTreeCopyKind::Attach;
    // `stat` never reports a link, so `Link` is reached only in a move. A failed `stat` leaves
    // `errno` for `Fail`.
    if ((follow ? ::stat(from.c_str(), &st) : ::lstat(from.c_str(), &st)) != 0) return Fail(from, errno);
    if (S_ISLNK(st.st_mode)) return Link(from, to);
    if (S_ISDIR(st.st_mode)) {
      struct stat own;
      // A folder met through a link is not entered: it may lead back up.
      if (!top && ::lstat(from.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) return Fail(from, kLinkedFolder);
      return Folder(from, to, st);
    }
    if (S_ISREG(st.st_mode)) return File(from, to, st);
    Fail(from, 0);  // pipes, sockets and devices hold no document
  }

  TTreeCopyResult result;

 private:
  void Fail(const std::string& path, int error) { result.notCopied.push_back(TNotCopied{path, error}); }

  void Link(const std::string& from, const std::string& to) {
    std::string target;
    if (!LinkTarget(from, target)) return Fail(from, errno);
    if (::symlink(target.c_str(), to.c_str()) != 0) Fail(from, errno);
  }

  void Folder(const std::string& from, const std::string& to, const struct stat& st) {
    // The folder is made with mode 0700 so it can be filled; its real mode comes from `chmod` at
    // the end. An existing `to` fails with EEXIST and its contents are skipped.
    if (::mkdir(to.c_str(), 0700) != 0) return Fail(from, errno);
    std::set<std::string> names;
    // A listing failure is recorded, but any names already gathered are still copied.
    if (!FolderNames(from, names)) Fail(from, errno);
    for (const std::string& name : names) {
      if (kind_ == TTreeCopyKind::Attach && IsDescriptionFile(name)) continue;
      Entry(from + "/" + name, to + "/" + name, false);
    }
    if (kind_ == TTreeCopyKind::Move) {
      // Times are set only after the children are written, because adding entries changes a
      // folder's modification time.
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, to.c_str(), times, 0);
      if (!SyncPath(to, O_DIRECTORY)) Fail(to, errno);
    }
    // The mode is applied last, so a read-only source folder does not block writing its children.
    if (::chmod(to.c_str(), Mode(st)) != 0) Fail(from, errno);
  }

  void File(const std::string& from, const std::string& to, const struct stat& st) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(from, errno);
    // `O_EXCL` never overwrites an existing file. The file stays 0600 until `fchmod` sets its
    // final mode.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      Fail(from, errno);
      ::close(in);
      return;
    }
    std::string buffer(1 << 20, '\0');
    int error = 0;
    while (error == 0) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        // EINTR is retried through `continue`; any other read error ends the loop.
        if (errno != EINTR) error = errno;
        continue;
      }
      // Partial writes are resumed from `done`. A zero-byte write becomes EIO so the loop cannot
      // spin forever.
      for (ssize_t done = 0; error == 0 && done < n;) {
        const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
        if (w > 0) done += w;
        else if (w < 0 && errno != EINTR) error = errno;
        else if (w == 0) error = EIO;
      }
    }
    if (error == 0 && kind_ == TTreeCopyKind::Move) {
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ::futimens(out, times);
      if (::fsync(out) != 0) error = errno;
    }
    if (error == 0 && ::fchmod(out, Mode(st)) != 0) error = errno;
    // A failed close counts only when no earlier error was kept, so the first cause is the one
    // reported.
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    if (error != 0) Fail(from, error);
  }

  // A move keeps the mode; an attached copy stays the user's to change.
  mode_t Mode(const struct stat& st) const {
    // A move keeps the setuid, setgid and sticky bits as well. An attached copy keeps only the rwx
    // bits and always adds owner read and write, plus execute for folders. For example, a 0444
    // file becomes 0644 and a 0555 folder becomes 0755.
    if (kind_ == TTreeCopyKind::Move) return st.st_mode & 07777;
    return (st.st_mode & 0777) | (S_ISDIR(st.st_mode) ? 0700 : 0600);
  }

  TTreeCopyKind kind_;
};

}  // namespace

TTreeCopyResult CopyAttachmentTree(const std::string& from, const std::string& to, TTreeCopyKind kind) {
  TTreeCopier copier(kind);
  copier.Entry(from, to, true);
  // `ok` is true only when no entry at all was recorded, skipped description files aside.
  copier.result.ok = copier.result.notCopied.empty();
  return copier.result;
}

bool SameTree(const std::string& original, const std::string& copy) {
  struct stat a, b;
  // `lstat` is used on both sides, so links are compared by their target text, not followed.
  // Regular files are compared by size only.
  if (::lstat(original.c_str(), &a) != 0 || ::lstat(copy.c_str(), &b) != 0) return false;
  if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT)) return false;
  if (S_ISREG(a.st_mode)) return a.st_size == b.st_size;
  if (S_ISLNK(a.st_mode)) {
    std::string ta, tb;
    return LinkTarget(original, ta) && LinkTarget(copy, tb) && ta == tb;
  }
  if (!S_ISDIR(a.st_mode)) return false;
  std::set<std::string> namesA, namesB;
  // Both name sets must match exactly before any child is compared.
  if (!FolderNames(original, namesA) || !FolderNames(copy, namesB) || namesA != namesB) return false;
  for (const std::string& name : namesA)
    if (!SameTree(original + "/" + name, copy + "/" + name)) return false;
  return true;
}

std::string NotCopiedText(const std::vector<TNotCopied>& notCopied, const std::string& root) {
  // At most ten paths are listed; the rest are only counted. For example, 13 failures give ten
  // lines and "… a další (3)".
  constexpr size_t kShown = 10;
  std::string text;
  for (size_t i = 0; i < notCopied.size() && i < kShown; ++i) {
    const std::string& path = notCopied[i].path;
    // A path starting with `root` + "/" is shown without that prefix. The root itself, or a path
    // outside it, is shown in full, as is a path that would become empty.
    std::string name = path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size() + 1) : path;
    if (name.empty()) name = path;
    const int error = notCopied[i].error;
    text += "\n  " + name + " (" +
            (error > 0                ? SystemErrorText(error)
             : error == kLinkedFolder ? std::string("odkaz na složku se nekopíruje")
                                      : std::string("tento druh souboru nelze kopírovat")) +
            ")";
  }
  if (notCopied.size() > kShown) text += "\n  … a další (" + DotInteger(notCopied.size() - kShown) + ")";
  return text;
}
