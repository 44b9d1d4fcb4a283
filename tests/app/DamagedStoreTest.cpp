// A data folder with a structurally damaged blob file: every vehicle is still
// listed, every writing command refuses with the reason and writes nothing,
// check names the damage, and repair gives the table back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "servicebook/Stores.h"
#include "storage/Coding.h"
#include "storage/File.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

size_t BlockAt(int32_t block) { return 312 + 256 * static_cast<size_t>(block); }

std::string Poked(std::string bytes, size_t offset, int32_t value) {
  EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
  return bytes;
}

// Every file of the folder with its bytes, but the logs (a refusal is
// logged).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != "errlog.txt" && name.rfind("garv_trace", 0) != 0)
      files[name] = ReadFileBytes(e.path().string());
  }
  return files;
}

size_t ListedVehicles(const std::string& out) {
  // Header line, then one line per vehicle (stderr lines carry no tab).
  return CountLinesStartingWith(out, "0") + CountLinesStartingWith(out, "1");
}

}  // namespace

TEST(DamagedStore, BrokenTableLinkMakesTheFolderReadOnlyUntilRepaired) {
  TTempDir dir;
  const std::string source = dir / "source";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 30 --records-per-vehicle 4 --customers 10 " + source).status, 0);
  const std::string exchange = dir / "v.cgarv", sheet = dir / "s.csv";
  ASSERT_EQ(RunGarvelctl("export-exchange " + source + " --vehicle 3 --all -o " + exchange).status, 0);
  ASSERT_EQ(RunGarvelctl("generate-csv --rows 5 " + sheet).status, 0);
  const TCtlRun cleanList = RunGarvelctl("list " + source + " --archived --sort ID");
  ASSERT_EQ(cleanList.status, 0);
  const size_t vehicles = ListedVehicles(cleanList.out);
  ASSERT_GT(vehicles, 20u);

  for (const char* blobFile : {"db_cars_blob.dat", "db_rec_blob.dat"}) {
    SCOPED_TRACE(blobFile);
    const std::string db = dir / (std::string("copy-") + blobFile);
    fs::copy(source, db);
    const std::string good = ReadFileBytes(db + "/" + blobFile);
    // The link of table block 5 far past the end of the file.
    WriteFileBytes(db + "/" + blobFile, Poked(good, BlockAt(5), 999999));
    const auto before = Snapshot(db);
    const std::string notice = "Soubor " + db + "/" + blobFile +
                               " je poškozený; do databáze nelze zapisovat. Spusťte kontrolu a opravu.";

    const TCtlRun list = RunGarvelctl("list " + db + " --archived --sort ID");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(ListedVehicles(list.out), vehicles) << list.out;
    EXPECT_EQ(CountLinesStartingWith(list.out, "Chyba: " + notice), 1u) << list.out;

    const TCtlRun check = RunGarvelctl("check " + db);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(db + "/" + blobFile + ": LoadIDTable: next index out of range (999999)"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find(notice), std::string::npos);

    // Every command that would write refuses, saying why.
    const std::string writes[] = {
        "import " + exchange + " " + db,
        "import --changed " + exchange + " " + db,
        "import-csv " + db + " " + sheet,
        "invoice " + db + " --record 1 --payment cash",
        "contract " + db + " --record 1",
        "receipt " + db + " --record 1",
        "generate --vehicles 2 " + db,
    };
    for (const std::string& command : writes) {
      SCOPED_TRACE(command);
      const TCtlRun run = RunGarvelctl(command);
      EXPECT_NE(run.status, 0) << run.out;
      EXPECT_NE(run.out.find(notice), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("úspěšně"), std::string::npos) << run.out;
    }
    EXPECT_EQ(Snapshot(db), before) << "a refused command wrote into the folder";

    const TCtlRun repair = RunGarvelctl("repair " + db);
    ASSERT_EQ(repair.status, 0) << repair.out;
    EXPECT_NE(repair.out.find(std::string(blobFile) + ": odkaz bloku tabulky 5 opraven z 999999 na 6"),
              std::string::npos)
        << repair.out;
    EXPECT_EQ(repair.out.find("nevrátí"), std::string::npos) << repair.out;
    EXPECT_EQ(ReadFileBytes(db + "/" + blobFile), good);
    // The damaged file is kept beside the mended one.
    size_t backups = 0;
    for (const auto& [name, bytes] : Snapshot(db))
      if (name.rfind(std::string(blobFile) + ".pred-opravou-", 0) == 0) {
        ++backups;
        EXPECT_EQ(bytes, before.at(blobFile));
      }
    EXPECT_EQ(backups, 1u);
    const TCtlRun after = RunGarvelctl("check " + db);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(RunGarvelctl("import " + exchange + " " + db).status, 0);
    const TCtlRun again = RunGarvelctl("repair " + db);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("není poškozená"), std::string::npos) << again.out;
  }
}

// A blob file cut short: the vehicles are all listed, those whose comments
// were past the cut counted once; repair names the texts it cannot give back.
TEST(DamagedStore, TruncatedBlobFileListsEveryVehicleAndRepairNamesLostTexts) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 40 --records-per-vehicle 2 --customers 10 " + db).status, 0);
  const size_t vehicles = ListedVehicles(RunGarvelctl("list " + db + " --archived").out);
  const std::string blob = ReadFileBytes(db + "/db_cars_blob.dat");
  ASSERT_GT(blob.size(), BlockAt(262));
  WriteFileBytes(db + "/db_cars_blob.dat", blob.substr(0, BlockAt(262) + 100));

  const TCtlRun list = RunGarvelctl("list " + db + " --archived");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(ListedVehicles(list.out), vehicles) << list.out;
  EXPECT_EQ(CountLinesStartingWith(list.out, "Chyba: Soubor "), 1u) << list.out;
  EXPECT_EQ(CountLinesStartingWith(list.out, "Poznámky "), 1u) << list.out;
  EXPECT_NE(RunGarvelctl("check " + db).out.find("soubor je zkrácený"), std::string::npos);

  const TCtlRun repair = RunGarvelctl("repair " + db);
  ASSERT_EQ(repair.status, 0) << repair.out;
  EXPECT_NE(repair.out.find("Texty, které oprava nevrátí celé"), std::string::npos) << repair.out;
  EXPECT_NE(repair.out.find(": text poznámek nelze obnovit"), std::string::npos) << repair.out;
  // The folder can be written again; the vehicles whose comments were lost
  // are still there.
  EXPECT_EQ(ListedVehicles(RunGarvelctl("list " + db + " --archived").out), vehicles);
  EXPECT_EQ(RunGarvelctl("generate-csv --rows 3 " + dir / "s.csv").status, 0);
  const TCtlRun import = RunGarvelctl("import-csv " + db + " " + dir / "s.csv");
  EXPECT_EQ(import.status, 0) << import.out;
}

// A named pipe as the settings file or as a template: the commands end at
// once and name it; nothing is issued from a template that was not read.
TEST(DamagedStore, PipeAsSettingsOrTemplateIsRefusedByName) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 2 --records-per-vehicle 2 " + db).status, 0);
  ASSERT_EQ(::mkfifo((db + "/garvconf.ini").c_str(), 0644), 0);
  const TCtlRun due = RunGarvelctl("due " + db, CtlTimeLimit(60));
  EXPECT_NE(due.status, 124) << "garvelctl due hung on a pipe";
  EXPECT_NE(due.out.find("Soubor " + db + "/garvconf.ini není obyčejný soubor"), std::string::npos) << due.out;
  fs::remove(db + "/garvconf.ini");

  fs::create_directories(db + "/templates");
  ASSERT_EQ(::mkfifo((db + "/templates/invoice.html").c_str(), 0644), 0);
  const std::string before = RunGarvelctl("dump " + db).out;
  const TCtlRun invoice = RunGarvelctl("invoice " + db + " --record 1 --payment cash", CtlTimeLimit(60));
  EXPECT_NE(invoice.status, 124) << "garvelctl invoice hung on a pipe";
  EXPECT_NE(invoice.status, 0);
  EXPECT_NE(invoice.out.find("Šablonu \"" + db + "/templates/invoice.html\" nelze načíst"), std::string::npos)
      << invoice.out;
  EXPECT_EQ(RunGarvelctl("dump " + db).out, before);
  EXPECT_TRUE(!fs::exists(db + "/invoice") || fs::is_empty(db + "/invoice"));  // no document written
}

// While another program holds the folder, a writing command says so (and
// which file), instead of only that the store cannot be opened.
TEST(DamagedStore, FolderHeldByAnotherProgramIsSaidToBe) {
  TTempDir dir;
  const std::string db = dir / "db", exchange = dir / "v.cgarv";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 3 --records-per-vehicle 1 " + db).status, 0);
  ASSERT_EQ(RunGarvelctl("export-exchange " + db + " --vehicle 1 --all -o " + exchange).status, 0);
  TRecordingNotifier notifier;
  CRealFileSystem real;
  TStoreSet held;
  TStoreOpenOptions options;
  options.showMessages = false;
  ASSERT_TRUE(OpenStores(held, real, db + "/", options));
  for (const std::string& command : {"import " + exchange + " " + db, "repair " + db}) {
    SCOPED_TRACE(command);
    const TCtlRun run = RunGarvelctl(command);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("Databázi vozidel právě používá jiný program (spuštěný program Garvel nebo příkaz garvelctl) "
                           "- soubor \"" + db + "/db_cars.dat\""),
              std::string::npos)
        << run.out;
  }
  held.CloseAll();
}
