/*
 * Carries out the attachment window's operations on a tree under a virtual root in a data file
 * system. Every virtual path is checked against the root (BelowRoot or RootOrBelow, then
 * NoLinkAbove) before the host path it maps to is touched. New files go through WriteNewFile,
 * whose O_EXCL open refuses any existing name. Removal goes through RemoveHostEntry, which decides
 * the kind with lstat, so a link is removed rather than followed. AttachExisting brings host files
 * in as a link file, a copy or a move; a move that rename cannot do across disks falls back to
 * CopyAttachmentTree plus SameTree.
 */
#include "catalogues/AttachmentFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogues/AttachmentCopy.h"
#include "catalogues/AttachmentNames.h"
#include "storage/Codec.h"
#include "storage/File.h"
#include "storage/FileSystem.h"
#include "storage/IoFaults.h"
#include "storage/NumberText.h"
#include "storage/Random.h"
#include "storage/RealFileSystem.h"
#include "storage/VirtualFileSystem.h"

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

TAttachResult Failed(const std::string& error) {
  TAttachResult r;
  r.error = error;
  return r;
}

TAttachResult Made(const std::string& path) {
  TAttachResult r;
  r.ok = true;
  r.path = path;
  return r;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The canonical form of a host path (links resolved), or the path itself.
std::string Canonical(const std::string& path) {
  // realpath fails for a path that does not exist, and then the text is returned as given, so
  // later comparisons work on the raw path.
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// `inner` is `outer` or lies below it (host paths, canonical).
bool IsWithin(const std::string& inner, const std::string& outer) {
  // Both sides get a trailing slash so that "/data/ab" is not taken to lie within "/data/a":
  // "/data/ab/" does not start with "/data/a/".
  const std::string o = WithSlash(outer);
  return WithSlash(inner).compare(0, o.size(), o) == 0;
}

bool LstatIs(const std::string& real, mode_t type) {
  struct stat st;
  return ::lstat(real.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// A path below the root: "root\a\b", no empty, "." or ".." component.
bool BelowRoot(const TAttachmentPlace& place, const std::string& path) {
  // The path must start with "<root>\" and have something after it. Each backslash-separated part
  // is then checked, so "attach\a\\b", "attach\..\x" and "attach\a\" (an empty last part) are all
  // refused.
  const std::string prefix = place.Root() + "\\";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
  size_t pos = prefix.size();
  // The "<=" lets the loop check the part after the last backslash, where find returns npos and
  // end becomes the path's length.
  while (pos <= path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return false;
    pos = end + 1;
  }
  return true;
}

bool RootOrBelow(const TAttachmentPlace& place, const std::string& folder) {
  return folder == place.Root() || BelowRoot(place, folder);
}

// No folder between the root and the entry is a symbolic link on the disk,
// so that the entry's real path lies inside the root's own tree.
bool NoLinkAbove(const TAttachmentPlace& place, const std::string& path) {
  // The relative part is turned into host form and must end the real path. What comes before it is
  // the host root. Each folder from there down to the entry's parent is then tested with lstat.
  // For "a/b/c.txt" that means "<root>a" and "<root>a/b"; the entry itself is not tested here.
  const std::string real = AttachmentRealPath(place, path);
  const std::string relative = VirtualToHost(path.substr(place.Root().size() + 1));
  // When the real path does not end with the converted relative part, the host root cannot be
  // found, so the path is refused.
  if (real.size() <= relative.size() || real.compare(real.size() - relative.size(), relative.size(), relative) != 0)
    return false;
  std::string current = real.substr(0, real.size() - relative.size());
  size_t pos = 0;
  while (true) {
    const size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) return true;
    current += relative.substr(pos, slash - pos);
    if (LstatIs(current, S_IFLNK)) return false;
    current += '/';
    pos = slash + 1;
  }
}

// A new file with the bytes; never replaces one (O_EXCL), leaves nothing
// behind on failure.
bool WriteNewFile(const std::string& real, const std::string& bytes) {
  // With O_CREAT and O_EXCL, open fails when anything already has the name, a symbolic link
  // included, so no existing file is truncated.
  const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write returning zero or an error ends the loop; the short count then makes ok false and
    // the partial file is unlinked.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close is checked too, since a write error can be reported only there.
  const bool ok = ::close(fd) == 0 && done == bytes.size();
  if (!ok) ::unlink(real.c_str());
  return ok;
}

// lstat decides the kind without following links. A link, even one to a folder, is unlinked like a
// file, and only a real folder goes to DeleteDirectory. A missing entry gives false.
bool RemoveHostEntry(const std::string& real) {
  struct stat st;
  if (::lstat(real.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    CRealFileSystem host;
    return host.DeleteDirectory(real);
  }
  return !IoEntryChangeFails(real) && ::unlink(real.c_str()) == 0;
}

bool HasHighBytes(const std::string& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

std::string TAttachmentPlace::Root() const {
  // Every trailing backslash is dropped, so "attach\" and "attach" give the same root; callers add
  // their own "\".
  std::string r = root;
  while (!r.empty() && r.back() == '\\') r.pop_back();
  return r;
}

// Each mount adds two protected host folders, both with a trailing slash: the mount itself and the
// attachment root beneath it. AttachExisting makes them canonical before comparing.
TAttachmentPlace AttachmentPlaceOf(CVirtualFileSystem& fs, const std::string& root) {
  TAttachmentPlace place;
  place.fs = &fs;
  place.root = root;
  const std::string rootHost = VirtualToHost(place.Root());
  for (const std::string& mount : fs.GetMounts()) {
    place.protectedFolders.push_back(WithSlash(mount));
    place.protectedFolders.push_back(WithSlash(WithSlash(mount) + rootHost));
  }
  return place;
}

std::string AttachmentRealPath(const TAttachmentPlace& place, const std::string& path) {
  std::string real = place.fs->GetRealPath(path);
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  return real;
}

std::vector<std::string> AttachmentEntries(const TAttachmentPlace& place, const std::string& folder) {
  TFileList names;
  // Description files are dropped by name alone, whatever their kind.
  place.fs->ListFiles(folder + "\\*.*", fdEither, names);
  std::vector<std::string> entries;
  for (std::string& n : names)
    if (!IsDescriptionFile(n)) entries.push_back(std::move(n));
  return entries;
}

std::vector<std::string> AttachmentRootFolders(const TAttachmentPlace& place) {
  TFileList names;
  place.fs->ListFiles(place.Root() + "\\*.*", fdFolder, names);
  return names;
}

bool AttachmentIsFolder(const TAttachmentPlace& place, const std::string& path) {
  return place.fs->FileOrDirExists(path, fdFolder);
}

bool AttachmentIsFile(const TAttachmentPlace& place, const std::string& path) {
  return place.fs->FileOrDirExists(path, fdFile);
}

bool AttachmentIsLink(const TAttachmentPlace& place, const std::string& path) {
  return LstatIs(AttachmentRealPath(place, path), S_IFLNK);
}

int64_t AttachmentSize(const TAttachmentPlace& place, const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file reports the target's size; a folder, a
  // dangling link or any other kind gives -1.
  if (::stat(AttachmentRealPath(place, path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// The Create functions share one order: check the name, keep the folder at or below the root with
// no link above, refuse an existing entry, then make missing parent folders and finally the entry.
TAttachResult CreateAttachmentFolder(const TAttachmentPlace& place, const std::string& folder, const std::string& name) {
  const std::string error = AttachmentNameError(name);
  if (!error.empty()) return Failed(error);
  const std::string path = folder + "\\" + name;
  if (!RootOrBelow(place, folder) || !NoLinkAbove(place, path)) return Failed("Vytvoření souboru selhalo!");
  if (place.fs->FileOrDirExists(path, fdEither)) return Failed("Příloha " + Quoted(name) + " již existuje.");
  if (!place.fs->ForceDirectories(folder) || !place.fs->CreateDir(path)) return Failed("Vytvoření souboru selhalo!");
  return Made(path);
}

TAttachResult CreateTextAttachment(const TAttachmentPlace& place, const std::string& folder, const std::string& name) {
  // ".txt" is added before the name check, so the check covers the whole file name;
  // DescriptionFileOf makes such a file its own description.
  const std::string fileName = name + ".txt";
  const std::string error = AttachmentNameError(fileName);
  if (!error.empty()) return Failed(error);
  const std::string path = folder + "\\" + fileName;
  if (!RootOrBelow(place, folder) || !NoLinkAbove(place, path)) return Failed("Vytvoření souboru selhalo!");
  if (place.fs->FileOrDirExists(path, fdEither)) return Failed("Příloha " + Quoted(fileName) + " již existuje.");
  if (!place.fs->ForceDirectories(folder) || !WriteNewFile(AttachmentRealPath(place, path), ""))
    return Failed("Vytvoření souboru selhalo!");
  return Made(path);
}

TAttachResult CreateWebLinkAttachment(const TAttachmentPlace& place, const std::string& folder,
                                      const std::string& title, const std::string& address) {
  const std::string fileName = WebLinkFileTitle(title) + ".URL";
  const std::string error = AttachmentNameError(fileName);
  if (!error.empty()) return Failed(error);
  const std::string path = folder + "\\" + fileName;
  if (!RootOrBelow(place, folder) || !NoLinkAbove(place, path)) return Failed("Vytvoření odkazu selhalo.");
  if (place.fs->FileOrDirExists(path, fdEither)) return Failed("Příloha " + Quoted(fileName) + " již existuje.");
  if (!place.fs->ForceDirectories(folder) ||
      !WriteNewFile(AttachmentRealPath(place, path), Utf8ToCp1250(WebLinkFileText(address))))
    return Failed("Vytvoření odkazu selhalo.");
  return Made(path);
}

TAttachResult AttachExisting(const TAttachmentPlace& place, const std::string& folder, const std::string& sourcePath,
                             TAttachMode mode) {
  // Trailing slashes are cut, keeping a lone "/", so LastComponent gives the folder's own name.
  // stat then follows links, so a link is attached as whatever it points to.
  std::string source = sourcePath;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  struct stat st;
  if (source.empty() || ::stat(source.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
    return Failed("Soubor " + Quoted(sourcePath) + " nebyl nalezen a nebude přiložen.");
  const bool isFolder = S_ISDIR(st.st_mode);
  // In link mode the attachment is a file of its own: "report.pdf" is attached as
  // "report.pdf.LNK".
  const std::string name = LastComponent(source) + (mode == TAttachMode::Link ? ".LNK" : "");
  const std::string nameError = AttachmentNameError(name);
  if (!nameError.empty()) return Failed(nameError + " Soubor " + Quoted(sourcePath) + " nebude přiložen.");
  const std::string path = folder + "\\" + name;
  if (!RootOrBelow(place, folder) || !NoLinkAbove(place, path) || !place.fs->ForceDirectories(folder))
    return Failed("Nepodařilo se vytvořit cílový adresář pro " + Quoted(sourcePath) + ". Soubor nebude přiložen.");
  // The name is refused also when lstat finds a link there, the case of a dangling link included.
  if (place.fs->FileOrDirExists(path, fdEither) || LstatIs(AttachmentRealPath(place, path), S_IFLNK))
    return Failed("Příloha " + Quoted(name) + " již existuje. Soubor " + Quoted(sourcePath) + " nebude přiložen.");
  const std::string target = AttachmentRealPath(place, path);
  const std::string canonicalSource = Canonical(source);

  if (mode == TAttachMode::Link) {
    // The link file records the canonical, absolute source, so links in the given path are already
    // resolved in it.
    if (!WriteNewFile(target, ShellLinkFileText(canonicalSource)))
      return Failed("Vytvoření zástupce souboru " + Quoted(sourcePath) + " selhalo.");
    return Made(path);
  }
  // The target does not exist yet, so its parent is made canonical instead. For example, a source
  // "/home/u/docs" with the target parent "/home/u/docs/sub" is refused.
  if (isFolder && IsWithin(Canonical(ParentPath(target)), canonicalSource))
    return Failed("Složku " + Quoted(sourcePath) + " nelze vložit do ní samotné.");
  if (mode == TAttachMode::Copy) {
    const TTreeCopyResult copy = CopyAttachmentTree(source, target, TTreeCopyKind::Attach);
    if (!copy.ok) {
      RemoveHostEntry(target);  // only what this copy made
      return Failed("Kopírování souboru " + Quoted(sourcePath) + " selhalo." +
                    (isFolder ? "\nNezkopírováno:" + NotCopiedText(copy.notCopied, source) : ""));
    }
    return Made(path);
  }
  // A data folder, the attachment root, a folder holding either, or a file
  // lying right in a data folder stays where the program expects it.
  for (const std::string& keep : place.protectedFolders) {
    const std::string k = Canonical(keep);
    if (IsWithin(k, canonicalSource) || Canonical(ParentPath(canonicalSource)) == k)
      return Failed("Soubor " + Quoted(sourcePath) + " patří k datům programu a nelze jej přesunout.");
  }
  const std::string moveFailed = "Přemístění souboru " + Quoted(sourcePath) + " selhalo.";
  CRealFileSystem host;
  // rename moves the entry in one step on one file system; EXDEV means the source and target are
  // on different file systems, and any other error fails the move.
  if (host.RenameFile(source, target)) return Made(path);
  if (errno != EXDEV) return Failed(moveFailed);
  // Another disk: the whole tree is copied and compared with the original,
  // which goes only once its copy is complete; a copy that falls short is
  // removed and the original stays.
  const TTreeCopyResult copy = CopyAttachmentTree(source, target, TTreeCopyKind::Move);
  // Either failure removes only the target; the source has not been touched.
  if (!copy.ok || !SameTree(source, target)) {
    RemoveHostEntry(target);
    return Failed(moveFailed + (copy.ok ? "\nKopie se neshoduje s původním souborem."
                                        : "\nNezkopírováno:" + NotCopiedText(copy.notCopied, source)));
  }
  // The copy is already complete and matched, so a source that cannot be removed still counts as
  // attached, with a warning.
  if (!RemoveHostEntry(source)) {
    TAttachResult r = Made(path);
    r.warning = "Soubor " + Quoted(sourcePath) + " byl zkopírován mezi přílohy, ale z původního umístění jej nelze "
                "odstranit.";
    return r;
  }
  return Made(path);
}

TAttachResult RenameAttachment(const TAttachmentPlace& place, const std::string& path, const std::string& newName) {
  // Entity folders are refused before anything else. A link to a folder counts as a file here, so
  // it keeps a ".desc.txt" beside it. A new name equal to the old one returns at once without
  // touching the disk.
  if (IsEntityFolder(path)) return Failed("Tuto složku nelze přejmenovat.");
  const std::string nameError = AttachmentNameError(newName);
  if (!nameError.empty()) return Failed(nameError);
  const std::string failed = "Při přejmenování došlo k chybě.";
  if (!BelowRoot(place, path) || !NoLinkAbove(place, path)) return Failed(failed);
  const std::string newPath = ParentPath(path) + "\\" + newName;
  if (newPath == path) return Made(path);
  const bool isFolder = AttachmentIsFolder(place, path) && !AttachmentIsLink(place, path);
  // Taken before the rename, while the old name still exists.
  const std::string oldDescription = DescriptionFileOf(path, isFolder);
  if (!place.fs->RenameFile(path, newPath)) return Failed(failed);
  // Only a file's description lies beside it; a folder's description lies inside the folder and
  // moves with it. For a ".txt" file the description is the file itself, so nothing more is
  // renamed.
  if (!isFolder && oldDescription != path && place.fs->FileOrDirExists(oldDescription, fdFile)) {
    const std::string newDescription = DescriptionFileOf(newPath, false);
    // A ".txt" describes itself: its old description stays behind, unseen.
    if (newDescription != newPath) place.fs->RenameFile(oldDescription, newDescription);
  }
  return Made(newPath);
}

TAttachResult DeleteAttachment(const TAttachmentPlace& place, const std::string& path) {
  const std::string failed = "Mazání selhalo.";
  if (IsEntityFolder(path)) return Failed("Tuto složku nelze smazat.");
  if (!BelowRoot(place, path) || !NoLinkAbove(place, path)) return Failed(failed);
  const std::string real = AttachmentRealPath(place, path);
  // lstat, so a link to a folder is handled as a file and its ".desc.txt" is looked for.
  const bool isFolder = LstatIs(real, S_IFDIR);
  // The entry first: should it stay, it keeps its description.
  if (!RemoveHostEntry(real)) return Failed(failed);
  const std::string description = DescriptionFileOf(path, isFolder);
  // When this fails, the call reports failure although the entry itself is already gone.
  if (!isFolder && description != path && place.fs->FileOrDirExists(description, fdFile) &&
      !place.fs->DeleteFile(description))
    return Failed(failed);
  return Made(path);
}

std::string ReadAttachmentDescription(const TAttachmentPlace& place, const std::string& path) {
  const bool isFolder = AttachmentIsFolder(place, path) && !AttachmentIsLink(place, path);
  std::string bytes;
  // A missing or unreadable description reads as "".
  if (!ReadWholeFile(AttachmentRealPath(place, DescriptionFileOf(path, isFolder)), bytes)) return "";
  return IsUtf8Text(bytes) ? bytes : Cp1250ToUtf8(bytes);
}

bool WriteAttachmentDescription(const TAttachmentPlace& place, const std::string& path, const std::string& text) {
  const bool isFolder = AttachmentIsFolder(place, path) && !AttachmentIsLink(place, path);
  const std::string description = DescriptionFileOf(path, isFolder);
  if (!RootOrBelow(place, ParentPath(description)) || !NoLinkAbove(place, description)) return false;
  std::string old;
  const bool exists = ReadWholeFile(AttachmentRealPath(place, description), old);
  // The stored text counts as UTF-8 only when it has bytes of 0x80 or above and decodes as UTF-8.
  // Plain ASCII or no old file at all means the new text is written as Windows-1250.
  const bool utf8 = exists && HasHighBytes(old) && IsUtf8Text(old);
  // Equal text writes nothing, and an absent file with empty text is not created. An existing file
  // given empty text is rewritten empty, not removed.
  if (exists && (utf8 ? old : Cp1250ToUtf8(old)) == text) return true;
  if (!exists && text.empty()) return true;
  if (!place.fs->ForceDirectories(ParentPath(description))) return false;
  // Complete before it replaces the old text.
  const std::string real = AttachmentRealPath(place, description);
  // The temporary file sits in the same folder, so the rename below stays on one file system. Its
  // random name is made with O_EXCL, so a clash fails the write instead of reusing a file.
  const std::string temporary = ParentPath(real) + "/.garvdesc" + DotInteger(RandomBelow(1000000000)) + ".tmp";
  if (!WriteNewFile(temporary, utf8 ? text : Utf8ToCp1250(text))) return false;
  // std::rename replaces the old description in one step, so a reader sees either the old text or
  // the whole new one.
  if (std::rename(temporary.c_str(), real.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}
