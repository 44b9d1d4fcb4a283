// garvelctl attachments, attach, attach-url: the attachment tree of a data
// folder, listed or added to with the attachments window's own code.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "catalogues/AttachmentDisplay.h"
#include "catalogues/AttachmentFiles.h"
#include "catalogues/AttachmentNames.h"
#include "catalogues/EntryPicture.h"
#include "catalogues/WebPageTitle.h"
#include "settings/IniFile.h"
#include "storage/VirtualFileSystem.h"

namespace {

// The data folder as the program sees it: the only mount of a virtual file
// system, with the attachment root of its settings.
struct TAttachmentFolder {
  // Declared before vfs on purpose: members are built in declaration order, and the constructor
  // hands db.fs to vfs, so moving db below vfs would give vfs a file system not yet built.
  TDatabaseFolder db;
  CVirtualFileSystem vfs;
  TAttachmentPlace place;

  explicit TAttachmentFolder(const std::string& dir) : db(dir), vfs(db.fs) {
    vfs.AddMount(db.dir);
    TIniFile ini;
    ini.Load(db.dir + "garvconf.ini");
    // Without an attachpath key in garvconf.ini, the default "attach\" is what goes to
    // AttachmentPlaceOf.
    place = AttachmentPlaceOf(vfs, ini.Get("attachments", "attachpath", "attach\\"));
  }
  // The entity folder named by TAG and ID, or "" (reported).
  std::string EntityFolder(const std::string& tag, const std::string& id) {
    // strtol leaves end on the first character it could not read, so "12x" stops at 'x' and is
    // refused below.
    char* end = nullptr;
    const long n = std::strtol(id.c_str(), &end, 10);
    // The id.empty() test is needed: strtol on "" reads nothing and leaves end on the terminating
    // zero, so *end alone would let an empty ID through as 0.
    if (!IsAttachmentTag(tag) || id.empty() || *end || n < 0 || n > 99999) {
      std::fprintf(stderr, "garvelctl: neplatný vlastník příloh \"%s %s\" (CAR, CON, MAN, MOD, ENG, GRP, STP a číslo)\n",
                   tag.c_str(), id.c_str());
      return "";
    }
    // The range test above keeps n between 0 and 99999, so the narrowing cast cannot lose digits.
    return EntryAttachmentFolder(place.root, tag, static_cast<int32_t>(n));
  }
};

// With no line break, find_first_of gives npos and substr keeps the whole text; "Olej\r\nvíce"
// gives "Olej".
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// Prints depth first, one line per item: name, size and the first line of its description,
// separated by tabs.
void PrintTree(TAttachmentFolder& f, const TAttachmentOwners& owners, const std::string& path, int depth) {
  // A link is printed but never descended into, even when it points at a folder.
  const bool folder = AttachmentIsFolder(f.place, path) && !AttachmentIsLink(f.place, path);
  const int64_t size = AttachmentSize(f.place, path);
  // "%*s" with an empty string prints depth*2 spaces, so each level is indented two more than its
  // parent; a negative size prints "-".
  std::printf("%*s%s\t%s\t%s\n", depth * 2, "", AttachmentDisplayName(owners, path).c_str(),
              size < 0 ? "-" : FileSizeText(size).c_str(), FirstLine(ReadAttachmentDescription(f.place, path)).c_str());
  if (!folder) return;
  for (const std::string& name : AttachmentEntries(f.place, path)) PrintTree(f, owners, path + "\\" + name, depth + 1);
}

}  // namespace

int CmdAttachments(int argc, char** argv) {
  TArgs args(argc, argv, {});
  // One argument lists the root folders; three name one owner whose tree is printed.
  if (args.positional.size() != 1 && args.positional.size() != 3) {
    std::fprintf(stderr, "Použití: garvelctl attachments SLOŽKA [ZNAČKA ID]\n");
    return 2;
  }
  TAttachmentFolder f(args.positional[0]);
  if (!f.db.Open()) return 1;
  // The owners give AttachmentDisplayName the vehicles, customers and catalogue it turns folder
  // names into readable names with.
  const TAttachmentOwners owners{f.db.stores.cars.get(), f.db.stores.customers.get(), CatalogueOf(f.db.stores)};
  if (args.positional.size() == 3) {
    const std::string folder = f.EntityFolder(args.positional[1], args.positional[2]);
    if (folder.empty()) return 2;
    PrintTree(f, owners, folder, 0);
    return 0;
  }
  // Every folder under the root, one line each, as "Správce příloh" lists them.
  for (const std::string& name : AttachmentRootFolders(f.place)) {
    const std::string path = f.place.Root() + "\\" + name;
    std::printf("%s\t%s\n", name.c_str(), AttachmentDisplayName(owners, path).c_str());
  }
  return 0;
}

int CmdAttach(int argc, char** argv) {
  TArgs args(argc, argv, {"--mode"});
  const std::string modeName = args.Value("--mode", "link");
  // An unknown mode name falls to Link here but is refused by the check below.
  const TAttachMode mode = modeName == "copy" ? TAttachMode::Copy : modeName == "move" ? TAttachMode::Move : TAttachMode::Link;
  // At least the folder, tag, ID and one path are needed.
  if (args.positional.size() < 4 || (modeName != "link" && modeName != "copy" && modeName != "move")) {
    std::fprintf(stderr, "Použití: garvelctl attach SLOŽKA ZNAČKA ID CESTA... [--mode link|copy|move]\n");
    return 2;
  }
  TAttachmentFolder f(args.positional[0]);
  const std::string folder = f.EntityFolder(args.positional[1], args.positional[2]);
  if (folder.empty()) return 2;
  int failed = 0;
  // Each path is attached on its own, so one failure does not stop the rest; the exit code is 1 if
  // any failed.
  for (size_t i = 3; i < args.positional.size(); ++i) {
    const TAttachResult r = AttachExisting(f.place, folder, args.positional[i], mode);
    if (r.ok) std::printf("%s\n", r.path.c_str());
    // A success may still carry a warning; both it and a failure's error go to stderr, while the
    // new path goes to stdout.
    const std::string& said = r.ok ? r.warning : r.error;
    if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
    failed += r.ok ? 0 : 1;
  }
  return failed ? 1 : 0;
}

int CmdAttachUrl(int argc, char** argv) {
  TArgs args(argc, argv, {"--title"});
  if (args.positional.size() != 4) {
    std::fprintf(stderr, "Použití: garvelctl attach-url SLOŽKA ZNAČKA ID ADRESA [--title NÁZEV]\n");
    return 2;
  }
  TAttachmentFolder f(args.positional[0]);
  const std::string folder = f.EntityFolder(args.positional[1], args.positional[2]);
  if (folder.empty()) return 2;
  const std::string address = WebAddress(args.positional[3]);
  // The proposed title is worked out from the address after WebAddress has rewritten it, not from
  // the raw argument.
  const std::string title = args.Has("--title") ? args.Value("--title") : ProposedWebLinkTitle(address);
  const TAttachResult r = CreateWebLinkAttachment(f.place, folder, title, address);
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
  }
  std::printf("%s\n", r.path.c_str());
  return 0;
}

namespace {
// Namespace-scope constants, so each is built during static initialisation, before main runs.
const TCtlRegistration kRegisterAttachments(
    "attachments", "vypíše složky příloh nebo strom příloh jednoho vlastníka",
    "SLOŽKA [ZNAČKA ID]", CmdAttachments,
    "ZNAČKA je CAR (vozidlo), CON (zákazník), MAN, MOD, ENG, GRP nebo STP (katalog).");
const TCtlRegistration kRegisterAttach(
    "attach", "přiloží soubory či složky k vozidlu, zákazníkovi nebo položce katalogu",
    "SLOŽKA ZNAČKA ID CESTA... [--mode link|copy|move]", CmdAttach,
    "ZNAČKA je CAR (vozidlo), CON (zákazník), MAN, MOD, ENG, GRP nebo STP (katalog); výchozí způsob je link.");
const TCtlRegistration kRegisterAttachUrl(
    "attach-url", "přiloží internetový odkaz k vozidlu, zákazníkovi nebo položce katalogu",
    "SLOŽKA ZNAČKA ID ADRESA [--title NÁZEV]", CmdAttachUrl,
    "Bez --title se název zjistí ze stránky.");
}  // namespace
