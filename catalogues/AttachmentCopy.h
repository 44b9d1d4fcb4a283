#pragma once
// Copies of files and folder trees brought into the attachments (host
// paths). Two kinds:
//  - an attached copy ("Zkopírovat soubor"): everything but description
//    files, hidden entries included; a link to a file is copied as the file,
//    a link to a folder is not entered;
//  - a move to another disk: everything as it is (links as links, file modes
//    and times kept, written through to the disk), so that the copy can
//    replace the original, which is removed only after SameTree says so.
// Every entry is tried; the ones that could not be copied are named.

#include <string>
#include <vector>

enum class TTreeCopyKind { Attach, Move };

struct TNotCopied {
  std::string path;  // host path of the source entry
  int error = 0;     // errno; 0 for a kind of entry that is not copied, -1 for a link to a folder
};

struct TTreeCopyResult {
  bool ok = false;
  std::vector<TNotCopied> notCopied;
};

// Copies the file or folder `from` to `to`, which must not exist; nothing
// existing is ever replaced. On failure what was made stays for the caller
// to remove.
TTreeCopyResult CopyAttachmentTree(const std::string& from, const std::string& to, TTreeCopyKind kind);

// True when `copy` holds exactly the entries of `original` (names, kinds,
// file sizes, link targets), all the way down.
bool SameTree(const std::string& original, const std::string& copy);

// The lines that name what was not copied, paths relative to `root`, at
// most ten and then how many more: "\n  a.pdf (Na disku není dost místa.)".
std::string NotCopiedText(const std::vector<TNotCopied>& notCopied, const std::string& root);
