#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/exchange/ImportForm.h"

namespace {

class ImportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    TStoreOpenOptions o;
    o.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", o));
    services.memoryFile = fs.dir / "importmaps.ini";
    services.mayWrite = [this] { return mayWrite; };
    services.imported = [this] { ++imports; };
  }
  void TearDown() override { stores.CloseAll(); }

  long long RecordCount() {
    long long n = 0;
    for (int slot = 0; slot < stores.records->Count(); ++slot) n += stores.records->IDAt(slot) >= 0;
    return n;
  }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TStoreSet stores;
  TImportWindowServices services;
  bool mayWrite = true;
  int imports = 0;
};

// A sheet saved from a spreadsheet in Windows-1250 with ";", columns named
// freely: the preview, a column mapped by hand, the check, the import.
TEST_F(ImportWindowTest, PreviewMappingCheckAndImport) {
  const std::string path = fs.dir / "dilna.csv";
  WriteFileBytes(path, Utf8ToCp1250("RZ;Jméno zákazníka;Kdy;Tachometr;Co se dělalo;Cena\r\n"
                                    "1A2 3456;Jan Novák;15.3.2024;120000;\"Olej; filtry\";1 500,00\r\n"
                                    "1A2 3456;Jan Novák;31.2.2024;121000;Brzdy;900\r\n"
                                    "2B3 4567;Eva Malá;1.4.2024;50000;Přezutí;400\r\n"));
  TfImportSheet w(stores, services);
  w.AddFiles({path});
  ASSERT_EQ(w.Files()->count(), 1);
  EXPECT_NE(w.PresetLabel()->text().toStdString().find("Windows-1250, oddělovač středník"), std::string::npos);
  EXPECT_TRUE(w.Header()->isChecked());
  // Row 0 holds the field choosers, then the rows of the sheet.
  ASSERT_EQ(w.Preview()->rowCount(), 4);
  ASSERT_EQ(w.Preview()->columnCount(), 6);
  EXPECT_EQ(w.Preview()->item(1, 4)->text().toStdString(), "Olej; filtry");
  EXPECT_EQ(w.Preview()->horizontalHeaderItem(1)->text().toStdString(), "Jméno zákazníka");
  auto field = [&](int column) { return static_cast<TSheetField>(w.ColumnField(column)->currentData().toInt()); };
  EXPECT_EQ(field(0), TSheetField::Plate);
  EXPECT_EQ(field(3), TSheetField::Km);
  EXPECT_EQ(field(5), TSheetField::LabourPrice);
  EXPECT_EQ(field(1), TSheetField::None);  // "Jméno zákazníka" is not a name the importer knows

  auto choose = [&](int column, TSheetField f) {
    QComboBox* c = w.ColumnField(column);
    c->setCurrentIndex(c->findData(static_cast<int>(f)));
    QCoreApplication::processEvents();  // the table is rebuilt after the choice
  };
  choose(1, TSheetField::FullName);
  choose(2, TSheetField::Date);
  choose(4, TSheetField::Description);
  // A field lives in one column: choosing the plate for another column frees
  // the first one.
  choose(5, TSheetField::Plate);
  EXPECT_EQ(field(0), TSheetField::None);
  choose(0, TSheetField::Plate);
  choose(5, TSheetField::LabourPrice);

  ASSERT_TRUE(w.Check());
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_EQ(w.LastResult().records.added, 2);
  EXPECT_EQ(w.LastResult().rowsSkipped, 1);
  ASSERT_EQ(w.Report()->rowCount(), 1);
  EXPECT_EQ(w.Report()->item(0, 1)->text().toStdString(), "3");
  EXPECT_EQ(w.Report()->item(0, 3)->text().toStdString(), "31.2.2024");
  EXPECT_NE(w.Summary()->text().toStdString().find("Záznamy: přibude 2"), std::string::npos);

  // A records window open: nothing is written.
  mayWrite = false;
  EXPECT_FALSE(w.Import());
  EXPECT_EQ(notifier.shown.back().caption, "Upozornění");
  EXPECT_EQ(RecordCount(), 0);

  mayWrite = true;
  notifier.Script({TMsgAnswer::Yes});
  EXPECT_TRUE(w.Import());
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_EQ(imports, 1);
  EXPECT_EQ(notifier.shown.back().caption, "Hotovo");
  EXPECT_EQ(LoadContacts(*stores.customers).size(), 2u);

  // The report is saved; the mapping is remembered for this header.
  ASSERT_TRUE(w.SaveReport(fs.dir / "zprava.csv"));
  EXPECT_NE(ReadFileBytes(fs.dir / "zprava.csv").find("31.2.2024"), std::string::npos);
  TfImportSheet again(stores, services);
  again.AddFiles({path});
  EXPECT_NE(again.PresetLabel()->text().toStdString().find("zapamatované"), std::string::npos);
  EXPECT_EQ(static_cast<TSheetField>(again.ColumnField(1)->currentData().toInt()), TSheetField::FullName);
  // Nothing new the second time: no question, nothing written.
  const size_t shown = notifier.shown.size();
  EXPECT_FALSE(again.Import());
  EXPECT_EQ(notifier.shown.size(), shown + 1);
  EXPECT_EQ(notifier.shown.back().caption, "Informace");
  EXPECT_EQ(RecordCount(), 2);
}

TEST_F(ImportWindowTest, SeparatorAndEncodingCanBeChosenAndBadFilesAreRefused) {
  const std::string path = fs.dir / "a.csv";
  WriteFileBytes(path, "SPZ,Datum\r\n1A,1.2.2024\r\n");
  const std::string workbook = fs.dir / "b.xlsx";
  WriteFileBytes(workbook, "PK\x03\x04 rest of a workbook");
  TfImportSheet w(stores, services);
  w.AddFiles({path, workbook});
  EXPECT_EQ(w.Files()->count(), 1);  // the workbook is refused with a message
  ASSERT_FALSE(notifier.shown.empty());
  EXPECT_EQ(notifier.shown.back().caption, "Chyba");
  EXPECT_EQ(w.Preview()->columnCount(), 2);
  w.Separator()->setCurrentIndex(1);  // ";": one column then
  EXPECT_EQ(w.Preview()->columnCount(), 1);
  w.Separator()->setCurrentIndex(0);
  EXPECT_EQ(w.Preview()->columnCount(), 2);
}

}  // namespace
