/*
 * Tests the attachment operations on a real data folder reached through the virtual file system.
 * Attachment paths are backslash-separated and relative to the data folder, while the fixture's
 * Real maps a slash path to the real file on disk. The tests create, attach, rename, describe and
 * delete entries, checking exact error texts and that no file is replaced, escaped from the root
 * or half moved. The display-name test builds a catalogue, a contact and a vehicle so owner
 * folders can be named. The derived fixture mounts a second tmpfs to move and copy folders across
 * file systems, comparing recursive snapshots of content and mode bits.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "catalogues/AttachmentDisplay.h"
#include "catalogues/AttachmentFiles.h"
#include "catalogues/AttachmentNames.h"
#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ScratchTmpfs.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/WriteProtect.h"

namespace {

namespace fsys = std::filesystem;

class AttachmentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The attachment root is "attach\\" of the virtual file system; every attachment path given to
    // the functions lies under it.
    place = AttachmentPlaceOf(GetVirtualFS(), "attach\\");
    fsys::create_directories(fs.dir / "outside/dir");
    // The outside folder holds a file, a folder-description file, a per-file description and a
    // hidden file, so each test can see which of them an operation takes along.
    WriteFileBytes(fs.dir / "outside/doc.pdf", "PDF");
    WriteFileBytes(fs.dir / "outside/dir/a.txt", "A");
    WriteFileBytes(fs.dir / "outside/dir/folderdesc.txt", "popis složky");
    WriteFileBytes(fs.dir / "outside/dir/a.txt.desc.txt", "popis");
    WriteFileBytes(fs.dir / "outside/dir/.skryty", "S");
  }
  std::string Real(const std::string& relative) { return fs.dir / relative; }
  // A failed stat gives 0; a matching inode shows a file was not replaced by a rewrite.
  ino_t Inode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  TTestFileSystems fs;
  TAttachmentPlace place;
  // The owner folder of vehicle 1: "CAR" and the ID as five digits.
  const std::string car = "attach\\CAR00001";
};

}  // namespace

TEST_F(AttachmentFilesTest, NewEntriesNeverReplaceOldOnes) {
  // The vehicle's folder does not exist yet: the first entry makes it.
  TAttachResult r = CreateTextAttachment(place, car, "poznámky");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.path, car + "\\poznámky.txt");
  // The file gets content first, so the refused second create can be shown to leave it untouched.
  WriteFileBytes(Real("attach/CAR00001/poznámky.txt"), "obsah");
  r = CreateTextAttachment(place, car, "poznámky");
  EXPECT_EQ(r.error, "Příloha \"poznámky.txt\" již existuje.");
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/poznámky.txt")), "obsah");

  // The colon in the title appears in the file name as '#'.
  r = CreateWebLinkAttachment(place, car, "Servis: ceník", "http://servis.cz/");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/Servis# ceník.URL")), "[InternetShortcut]\r\nURL=http://servis.cz/\r\n");
  // The same title with another URL is refused, and the existing shortcut keeps its first URL.
  EXPECT_FALSE(CreateWebLinkAttachment(place, car, "Servis: ceník", "http://jinam.cz/").ok);
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/Servis# ceník.URL")), "[InternetShortcut]\r\nURL=http://servis.cz/\r\n");
  // The title the user typed is kept whole: only a proposal is shortened.
  const std::string longTitle = "Můj velmi dlouhý název stránky pro servis: ceník 2024";
  r = CreateWebLinkAttachment(place, car, longTitle, "http://servis.cz/cenik");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.path, car + "\\Můj velmi dlouhý název stránky pro servis# ceník 2024.URL");
  EXPECT_TRUE(fsys::exists(Real("attach/CAR00001/Můj velmi dlouhý název stránky pro servis# ceník 2024.URL")));

  ASSERT_TRUE(CreateAttachmentFolder(place, car, "Doklady").ok);
  EXPECT_TRUE(fsys::is_directory(Real("attach/CAR00001/Doklady")));
  EXPECT_EQ(CreateAttachmentFolder(place, car, "Doklady").error, "Příloha \"Doklady\" již existuje.");
  // Refused names: the parent reference, a hidden name, one with a separator, one with the
  // description suffix and an empty one.
  for (const char* bad : {"..", ".skryta", "a/b", "x.desc.txt", ""})
    EXPECT_EQ(CreateAttachmentFolder(place, car, bad).error, "Neplatný název!") << bad;
  EXPECT_FALSE(CreateAttachmentFolder(place, "jinde", "x").ok);  // outside the root
  EXPECT_FALSE(fsys::exists(Real("jinde")));
}

TEST_F(AttachmentFilesTest, AttachByLinkCopyAndMove) {
  TAttachResult r = AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Link);
  ASSERT_TRUE(r.ok) << r.error;
  // ShellLinkTarget decodes the .LNK that link mode writes back to the original file's full path.
  EXPECT_EQ(ShellLinkTarget(ReadFileBytes(Real("attach/CAR00001/doc.pdf.LNK"))), Real("outside/doc.pdf"));
  const std::string link = ReadFileBytes(Real("attach/CAR00001/doc.pdf.LNK"));
  // A second link to the same file is refused, and the existing .LNK keeps its bytes.
  EXPECT_FALSE(AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Link).ok);
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/doc.pdf.LNK")), link);

  r = AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Copy);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/doc.pdf")), "PDF");
  // The source changes, so a copy that replaced the old one would show "NEW".
  WriteFileBytes(Real("outside/doc.pdf"), "NEW");
  r = AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Copy);
  EXPECT_EQ(r.error, "Příloha \"doc.pdf\" již existuje. Soubor \"" + Real("outside/doc.pdf") + "\" nebude přiložen.");
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/doc.pdf")), "PDF");

  // A folder copied without its descriptions, hidden entries and all.
  r = AttachExisting(place, car, Real("outside/dir"), TAttachMode::Copy);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/dir/a.txt")), "A");
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/dir/.skryty")), "S");
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/dir/folderdesc.txt")));
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/dir/a.txt.desc.txt")));
  // Never into itself.
  r = AttachExisting(place, car + "\\dir", Real("attach/CAR00001/dir"), TAttachMode::Copy);
  EXPECT_EQ(r.error, "Složku \"" + Real("attach/CAR00001/dir") + "\" nelze vložit do ní samotné.");
  // Moving a folder into its own sub-folder is refused, and its contents stay where they were.
  r = AttachExisting(place, car + "\\dir", Real("attach/CAR00001"), TAttachMode::Move);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fsys::exists(Real("attach/CAR00001/doc.pdf")));

  // The target owner folder does not exist yet; the move creates it.
  r = AttachExisting(place, "attach\\CON00002", Real("outside/dir"), TAttachMode::Move);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(fsys::exists(Real("outside/dir")));
  EXPECT_TRUE(fsys::exists(Real("attach/CON00002/dir/folderdesc.txt")));  // a move takes everything

  r = AttachExisting(place, car, Real("outside/nic.pdf"), TAttachMode::Copy);
  EXPECT_EQ(r.error, "Soubor \"" + Real("outside/nic.pdf") + "\" nebyl nalezen a nebude přiložen.");
}

TEST_F(AttachmentFilesTest, DataFoldersAndTheRootAreNeverMoved) {
  WriteFileBytes(Real("db_cars.dat"), "data");
  ASSERT_TRUE(CreateAttachmentFolder(place, car, "x").ok);
  // The data folder itself, the attachment root and a data file are each refused as move sources.
  for (const std::string& source : {fs.dir.Path(), Real("attach"), Real("db_cars.dat")}) {
    const TAttachResult r = AttachExisting(place, car, source, TAttachMode::Move);
    EXPECT_FALSE(r.ok) << source;
    EXPECT_TRUE(fsys::exists(source)) << source;
  }
}

TEST_F(AttachmentFilesTest, RenameTakesTheDescriptionAlong) {
  ASSERT_TRUE(AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Copy).ok);
  ASSERT_TRUE(WriteAttachmentDescription(place, car + "\\doc.pdf", "faktura"));
  // The description file follows the new name, so reading it by the returned path gives the old
  // text.
  TAttachResult r = RenameAttachment(place, car + "\\doc.pdf", "faktura.pdf");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.path, car + "\\faktura.pdf");
  EXPECT_EQ(ReadAttachmentDescription(place, r.path), "faktura");
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/doc.pdf.desc.txt")));

  ASSERT_TRUE(CreateTextAttachment(place, car, "jiná").ok);
  // Renaming onto an existing entry fails with a general error, and the file keeps its content.
  EXPECT_EQ(RenameAttachment(place, car + "\\faktura.pdf", "jiná.txt").error, "Při přejmenování došlo k chybě.");
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/faktura.pdf")), "PDF");
  // An owner folder such as CAR00001 cannot be renamed.
  EXPECT_EQ(RenameAttachment(place, car, "AUTO").error, "Tuto složku nelze přejmenovat.");
  EXPECT_EQ(RenameAttachment(place, car + "\\faktura.pdf", "a:b").error, "Neplatný název!");
  // Six digits: an ordinary folder that may be renamed.
  ASSERT_TRUE(CreateAttachmentFolder(place, "attach", "CAR123456").ok);
  EXPECT_TRUE(RenameAttachment(place, "attach\\CAR123456", "staré").ok);
}

TEST_F(AttachmentFilesTest, DescriptionsAreWrittenOnlyWhenChanged) {
  ASSERT_TRUE(CreateTextAttachment(place, car, "notes").ok);
  const std::string notes = car + "\\notes.txt";
  // A text file is its own description.
  ASSERT_TRUE(WriteAttachmentDescription(place, notes, "Výměna oleje\r\n"));
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/notes.txt")), Utf8ToCp1250("Výměna oleje\r\n"));
  const ino_t before = Inode(Real("attach/CAR00001/notes.txt"));
  // Writing the same description again leaves the file in place, as the unchanged inode shows.
  ASSERT_TRUE(WriteAttachmentDescription(place, notes, "Výměna oleje\r\n"));
  EXPECT_EQ(Inode(Real("attach/CAR00001/notes.txt")), before);
  // A file written on this desktop stays UTF-8.
  WriteFileBytes(Real("attach/CAR00001/notes.txt"), "Řádek");
  EXPECT_EQ(ReadAttachmentDescription(place, notes), "Řádek");
  // A file already in UTF-8 is read as UTF-8 and written back in UTF-8.
  ASSERT_TRUE(WriteAttachmentDescription(place, notes, "Řádek 2"));
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/notes.txt")), "Řádek 2");
  // A folder's description inside it; nothing written for an empty one.
  ASSERT_TRUE(WriteAttachmentDescription(place, car, ""));
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/folderdesc.txt")));
  ASSERT_TRUE(WriteAttachmentDescription(place, car, "Vůz pana Nováka"));
  EXPECT_EQ(ReadAttachmentDescription(place, car), "Vůz pana Nováka");
  // Description files are not entries.
  const std::vector<std::string> entries = AttachmentEntries(place, car);
  EXPECT_EQ(entries, std::vector<std::string>{"notes.txt"});
}

TEST_F(AttachmentFilesTest, DeletionStaysInsideTheRoot) {
  ASSERT_TRUE(AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Copy).ok);
  ASSERT_TRUE(WriteAttachmentDescription(place, car + "\\doc.pdf", "popis"));
  // Deleting an entry removes its description file too.
  ASSERT_TRUE(DeleteAttachment(place, car + "\\doc.pdf").ok);
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/doc.pdf")));
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/doc.pdf.desc.txt")));
  ASSERT_TRUE(CreateTextAttachment(place, car, "notes").ok);
  ASSERT_TRUE(DeleteAttachment(place, car + "\\notes.txt").ok);
  // An entry that cannot be deleted keeps its description.
  ASSERT_TRUE(AttachExisting(place, car, Real("outside/doc.pdf"), TAttachMode::Copy).ok);
  ASSERT_TRUE(WriteAttachmentDescription(place, car + "\\doc.pdf", "popis"));
  {
    // While the file is write-protected the delete fails and the description stays; after the
    // scope ends the same delete succeeds.
    TWriteProtect protect(Real("attach/CAR00001/doc.pdf"));
    EXPECT_EQ(DeleteAttachment(place, car + "\\doc.pdf").error, "Mazání selhalo.");
    EXPECT_TRUE(fsys::exists(Real("attach/CAR00001/doc.pdf.desc.txt")));
  }
  ASSERT_TRUE(DeleteAttachment(place, car + "\\doc.pdf").ok);

  // A link to a folder elsewhere: removed itself, never followed.
  ASSERT_EQ(::symlink(Real("outside").c_str(), Real("attach/CAR00001/odkaz").c_str()), 0);
  // A path through the link is refused and the outside file survives; deleting the link removes
  // only the link.
  EXPECT_FALSE(DeleteAttachment(place, car + "\\odkaz\\doc.pdf").ok);
  EXPECT_TRUE(fsys::exists(Real("outside/doc.pdf")));
  ASSERT_TRUE(DeleteAttachment(place, car + "\\odkaz").ok);
  EXPECT_FALSE(fsys::is_symlink(Real("attach/CAR00001/odkaz")));
  EXPECT_TRUE(fsys::exists(Real("outside/dir/a.txt")));

  // Refused: the root, paths that climb out with "..", a path outside the root and the owner
  // folder itself.
  for (const std::string& path : {std::string("attach"), std::string("attach\\..\\outside"), car + "\\..\\..\\outside",
                                  std::string("outside\\doc.pdf"), car})
    EXPECT_FALSE(DeleteAttachment(place, path).ok) << path;
  EXPECT_TRUE(fsys::exists(Real("outside/doc.pdf")));
  EXPECT_TRUE(fsys::exists(Real("attach/CAR00001")));

  ASSERT_TRUE(CreateAttachmentFolder(place, car, "sub").ok);
  ASSERT_TRUE(CreateTextAttachment(place, car + "\\sub", "x").ok);
  // A folder with content inside is deleted whole.
  EXPECT_TRUE(DeleteAttachment(place, car + "\\sub").ok);
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/sub")));
}

TEST_F(AttachmentFilesTest, OwnersNameTheirFolders) {
  TRecordingNotifier notifier;
  TStoreSet stores;
  // Stores on the virtual file system with default options hold the vehicle, contact and catalogue
  // the names come from.
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  const TCatalogue cat = CatalogueOf(stores);
  TManufacturerRecord make;
  InitManufacturer(make);
  make.name = "Škoda";
  ASSERT_TRUE(CreateCatalogueRecord(cat.manufacturers, make));
  TModelRecord model;
  InitModel(model);
  model.name = "Fabia";
  model.manufacturer = make.ID;
  ASSERT_TRUE(CreateCatalogueRecord(cat.models, model));
  TSubTypeRecord sub;
  InitSubType(sub);
  sub.name = "Combi";
  sub.model = model.ID;
  ASSERT_TRUE(CreateCatalogueRecord(cat.subtypes, sub));
  TContactRecord contact;
  InitContact(contact);
  contact.surname = "Novák";
  contact.firstName = "Jan";
  ASSERT_TRUE(AddContact(*stores.customers, contact));
  Tautomobil v;
  InitVehicle(v);
  v.manufacturer = "Škoda";
  v.model = "Fabia";
  v.subtype = "Combi";
  v.engine = "1.2 HTP";
  v.vin = "TMBJJ11J";
  stores.cars->CreateCar(v, "");

  const TAttachmentOwners owners{stores.cars.get(), stores.customers.get(), cat};
  // Builds an owner folder path from a tag and an ID padded to five digits, as in
  // "attach\\CAR00001".
  auto name = [&](const std::string& tag, int32_t id) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "attach\\%s%05d", tag.c_str(), id);
    return AttachmentDisplayName(owners, folder);
  };
  // Without a plate the vehicle name carries the VIN; once a plate is saved it takes the VIN's
  // place.
  EXPECT_EQ(name("CAR", v.ID), "Škoda Fabia Combi 1.2 HTP VIN:TMBJJ11J (ID#" + std::to_string(v.ID) + ")");
  v.tag = "1A2 3456";
  stores.cars->SaveCar(v);
  EXPECT_EQ(name("CAR", v.ID), "Škoda Fabia Combi 1.2 HTP 1A2 3456 (ID#" + std::to_string(v.ID) + ")");
  // An unknown vehicle ID gives blank name parts with the ID; an unknown contact gives the bare
  // folder name.
  EXPECT_EQ(name("CAR", 777), "    (ID#777)");
  EXPECT_EQ(name("CON", contact.ID), "Novák, Jan (ID#" + std::to_string(contact.ID) + ")");
  EXPECT_EQ(name("CON", 555), "CON00555");
  EXPECT_EQ(name("MAN", make.ID), "Výrobce Škoda (ID#" + std::to_string(make.ID) + ")");
  EXPECT_EQ(name("MOD", model.ID), "Model Škoda Fabia (ID#" + std::to_string(model.ID) + ")");
  EXPECT_EQ(name("STP", sub.ID), "Podtyp Škoda Fabia Combi (ID#" + std::to_string(sub.ID) + ")");
  // The GRP tag gives the bare folder name; a file inside an owner folder is shown by its own
  // name.
  EXPECT_EQ(name("GRP", 3), "GRP00003");
  EXPECT_EQ(AttachmentDisplayName(owners, "attach\\CAR00001\\foto.jpg"), "foto.jpg");
}

namespace {

// Attachments and the folders they come from on two file systems: a tmpfs
// of the test's own beside the data folder.
class AttachmentsAcrossDisksTest : public AttachmentFilesTest {
 protected:
  // Every entry under `root` with what it holds: file bytes, "->" and a
  // link's target, "/" for a folder, "|" for anything else; the mode bits
  // of each after a tab.
  std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> entries;
    // recursive_directory_iterator does not enter symbolic links to folders by default, so a link
    // is listed once and not walked.
    for (auto it = fsys::recursive_directory_iterator(root); it != fsys::recursive_directory_iterator(); ++it) {
      const std::string path = it->path().string();
      // The key is relative to root; the +1 skips the separator.
      const std::string name = path.substr(root.size() + 1);
      struct stat st;
      ::lstat(path.c_str(), &st);
      std::string what = S_ISLNK(st.st_mode)   ? "->" + fsys::read_symlink(it->path()).string()
                         : S_ISDIR(st.st_mode) ? std::string("/")
                         : S_ISREG(st.st_mode) ? ReadFileBytes(path)
                                               : std::string("|");
      // The mode is written in decimal: 0644 becomes "420", 0750 becomes "488".
      entries[name] = what + "\t" + std::to_string(st.st_mode & 07777);
    }
    return entries;
  }
  // The folder the issue's user moved: descriptions, a hidden file, a
  // sub-folder, a link and a program.
  void MakeWorkshopFolder(const std::string& dir) {
    fsys::create_directories(dir + "/podklady");
    WriteFileBytes(dir + "/a.txt", "text");
    WriteFileBytes(dir + "/a.pdf", std::string(50000, 'P'));
    WriteFileBytes(dir + "/a.pdf.desc.txt", "popis faktury");
    WriteFileBytes(dir + "/folderdesc.txt", "popis složky");
    WriteFileBytes(dir + "/.skryty", "skrytý");
    WriteFileBytes(dir + "/podklady/.nastaveni", "x=1");
    WriteFileBytes(dir + "/podklady/b.txt", "b");
    // A relative link, so a copy that kept it as a link would still resolve beside a.pdf.
    ASSERT_EQ(::symlink("a.pdf", (dir + "/odkaz.pdf").c_str()), 0);
    WriteFileBytes(dir + "/spust.sh", "#!/bin/sh\n");
    // Mode 0750 lets the snapshots show whether permissions survive.
    ASSERT_EQ(::chmod((dir + "/spust.sh").c_str(), 0750), 0);
  }
};

}  // namespace

TEST_F(AttachmentsAcrossDisksTest, AMovedFolderArrivesWholeBeforeItsOriginalGoes) {
  // A 4 MiB tmpfs under the data folder, so the move crosses file systems; the test is skipped
  // when it cannot be mounted.
  TScratchTmpfs other(Real("jiny-disk"), 4 << 20);
  if (!other.Mounted()) GTEST_SKIP() << other.Why();
  const std::string source = Real("jiny-disk/zakazka");
  MakeWorkshopFolder(source);
  WriteFileBytes(Real("jiny-disk/doklad.pdf"), "PDF doklad");
  const auto before = Snapshot(source);
  // Ten entries: the sub-folder and its two files, two text files, the PDF with its description,
  // the folder description, the link and the program.
  ASSERT_EQ(before.size(), 10u);

  TAttachResult r = AttachExisting(place, car, source, TAttachMode::Move);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.warning, "");
  // The moved folder matches the original entry for entry: descriptions, hidden files, the link as
  // a link and the mode bits.
  EXPECT_EQ(Snapshot(Real("attach/CAR00001/zakazka")), before);  // descriptions, hidden files, link, modes
  EXPECT_FALSE(fsys::exists(source));
  // A single file the same way.
  r = AttachExisting(place, car, Real("jiny-disk/doklad.pdf"), TAttachMode::Move);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(Real("attach/CAR00001/doklad.pdf")), "PDF doklad");
  EXPECT_FALSE(fsys::exists(Real("jiny-disk/doklad.pdf")));

  // A copy from the other disk: everything but the descriptions; the
  // original stays.
  MakeWorkshopFolder(source);
  // The folder is made again for a copy into another owner folder.
  r = AttachExisting(place, "attach\\CON00002", source, TAttachMode::Copy);
  ASSERT_TRUE(r.ok) << r.error;
  auto copied = before;
  copied.erase("a.pdf.desc.txt");
  copied.erase("folderdesc.txt");
  // The copy holds the linked file's bytes in place of the link, with mode 0644, shown as "420".
  copied["odkaz.pdf"] = std::string(50000, 'P') + "\t420";  // the file the link names
  EXPECT_EQ(Snapshot(Real("attach/CON00002/zakazka")), copied);
  EXPECT_EQ(Snapshot(source), before);
}

TEST_F(AttachmentsAcrossDisksTest, WhatCannotArriveWholeLeavesTheOriginalAsItWas) {
  // The attachments on a disk with room for less than the folder.
  TScratchTmpfs small(Real("attach"), 256 << 10);
  if (!small.Mounted()) GTEST_SKIP() << small.Why();
  const std::string source = Real("outside/zakazka");
  MakeWorkshopFolder(source);
  WriteFileBytes(source + "/video.mp4", std::string(400 << 10, 'V'));
  const auto before = Snapshot(source);

  TAttachResult r = AttachExisting(place, car, source, TAttachMode::Move);
  EXPECT_FALSE(r.ok);
  // The move fails, names the file that did not fit, leaves the source unchanged and leaves no
  // partial folder at the target.
  EXPECT_EQ(r.error, "Přemístění souboru \"" + source + "\" selhalo.\nNezkopírováno:\n  video.mp4 (Na disku není dost místa.)");
  EXPECT_EQ(Snapshot(source), before);
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/zakazka")));
  // A copy names the file too, and keeps nothing of itself.
  r = AttachExisting(place, car, source, TAttachMode::Copy);
  EXPECT_EQ(r.error, "Kopírování souboru \"" + source + "\" selhalo.\nNezkopírováno:\n  video.mp4 (Na disku není dost místa.)");
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/zakazka")));

  // Entries that are not files or folders: a pipe cannot be moved, and an
  // attached copy does not enter a link to a folder.
  fsys::remove(source + "/video.mp4");
  // A pipe, and a link to a folder outside, in the source folder.
  ASSERT_EQ(::mkfifo((source + "/roura").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(Real("outside").c_str(), (source + "/podklady/nahoru").c_str()), 0);
  const auto withPipe = Snapshot(source);
  r = AttachExisting(place, car, source, TAttachMode::Move);
  // A move stops at the pipe, which cannot be copied.
  EXPECT_EQ(r.error, "Přemístění souboru \"" + source + "\" selhalo.\nNezkopírováno:\n  roura (tento druh souboru nelze kopírovat)");
  EXPECT_EQ(Snapshot(source), withPipe);
  r = AttachExisting(place, car, source, TAttachMode::Copy);
  // A copy lists both entries it could not take, the sub-folder's link before the pipe, and leaves
  // the source as it was.
  EXPECT_EQ(r.error, "Kopírování souboru \"" + source +
                         "\" selhalo.\nNezkopírováno:\n  podklady/nahoru (odkaz na složku se nekopíruje)\n  roura (tento "
                         "druh souboru nelze kopírovat)");
  EXPECT_FALSE(fsys::exists(Real("attach/CAR00001/zakazka")));
  EXPECT_EQ(Snapshot(source), withPipe);
}
