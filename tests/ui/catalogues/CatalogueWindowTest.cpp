/*
 * Drives the catalogue windows through their own accessors: the make, model and engine manager,
 * the dialogs that add a make, a model or an engine, and the VIN pattern manager. Each test starts
 * from a fixture that opens the stores on the virtual file system with showMessages off and loads
 * a small starting catalogue of two concerns, three makes, their models and one engine. Dialogs
 * shown modally are driven by WithModal, which queues an action before the blocking call so that
 * it runs inside the dialog's own event loop. Message boxes are answered from the recording
 * notifier's script, and the notifier keeps every text it showed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "catalogues/CatalogueQueries.h"
#include "catalogues/StartingCatalogue.h"
#include "catalogues/VinPatterns.h"
#include "servicebook/Stores.h"
#include "storage/FileSystemSetup.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/catalogues/AddEngineForm.h"
#include "ui/catalogues/AddManufForm.h"
#include "ui/catalogues/AddModelForm.h"
#include "ui/catalogues/CarModelsForm.h"
#include "ui/catalogues/VinManagerForm.h"

namespace {

using L = TCatalogueLevel;

// Runs `action` on the next modal window once the event loop shows it.
void WithModal(std::function<void(QWidget*)> action) {
  // With a zero delay the action runs once the event loop turns, which is the modal dialog's loop
  // started by the call after WithModal. The lambda holds its own copy of action, so the action
  // outlives this function. If no modal window is active by then, nothing runs and the values the
  // test captures keep their initial values.
  QTimer::singleShot(0, [action] {
    if (QWidget* w = QApplication::activeModalWidget()) action(w);
  });
}

// Compares the exact caption after UTF-8 decoding, so captions with Czech letters match. Returns
// the first match in findChildren order, or null when no caption matches.
QPushButton* Button(QWidget* w, const char* caption) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8(caption)) return b;
  return nullptr;
}

// setText alone emits only textChanged. Emitting textEdited by hand imitates typing, so handlers
// bound to user edits, such as a rename or a mask change, run as they would for a user.
void Type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->textEdited(text);
}

// Row texts in display order, so expectations check both how the window sorts rows and where it
// appends them.
QStringList Rows(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

class CatalogueWindowTest : public ::testing::Test {
 protected:
  // A leading letter marks each line's level: G lines become concerns, M lines become makes with a
  // country after the bar, D lines become models with subtypes after the colon, and the E line
  // becomes an engine. The engine line comes before any M line, so the engine belongs to the first
  // concern and not to a make.
  void SetUp() override {
    TestApplication();
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", options));
    // The tests see the entries loaded afterwards through cat, so cat reaches the same stores that
    // LoadStartingCatalogue fills.
    cat = CatalogueOf(stores);
    WriteFileBytes(fs.dir / "cat/a.txt",
                   "G Volkswagen Group\nE 1.9 TDI / N / 1896\nM Škoda | CZ\nD Octavia: Combi, RS; Fabia\n"
                   "M Audi | DE\nD A4\nG Stellantis\nM Peugeot | FR\nD 208\n");
    ASSERT_TRUE(LoadStartingCatalogue(CatalogueOf(stores), fs.dir / "cat"));
  }

  // Records each message box a window shows and answers it from the answers queued with Script.
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  TCatalogue cat;
};

// Only the concern level is shown at first, with no row selected. Each selection reveals the next
// level's list, buttons and fields, and the engine list follows the concern, not the make.
TEST_F(CatalogueWindowTest, ManagerShowsTheLevelsOfTheSelection) {
  TfCarModels w(cat);
  w.Prepare();
  EXPECT_EQ(Rows(w.List(L::Concern)), (QStringList{"Stellantis", "Volkswagen Group"}));
  EXPECT_TRUE(w.List(L::Manufacturer)->isHidden());
  EXPECT_TRUE(w.AddButton(L::Model)->isHidden());
  EXPECT_FALSE(w.RemoveButton(L::Concern)->isEnabled());
  EXPECT_TRUE(w.Fields(L::Concern)->isHidden());

  // The concern list is sorted, so row 1 is the second concern alphabetically, the one that owns
  // the engine.
  w.SelectRow(L::Concern, 1);
  EXPECT_FALSE(w.List(L::Manufacturer)->isHidden());
  EXPECT_EQ(Rows(w.List(L::Manufacturer)), (QStringList{"Audi", QString::fromUtf8("Škoda")}));
  EXPECT_EQ(Rows(w.List(L::Engine)), (QStringList{"1.9 TDI"}));
  EXPECT_TRUE(w.RemoveButton(L::Concern)->isEnabled());
  EXPECT_FALSE(w.Fields(L::Concern)->isHidden());
  EXPECT_EQ(w.NameEdit(L::Concern)->text(), "Volkswagen Group");
  EXPECT_TRUE(w.List(L::Model)->isHidden());

  // Makes and models are sorted too: row 1 is the make from the CZ line, and its models list as
  // Fabia, Octavia.
  w.SelectRow(L::Manufacturer, 1);
  EXPECT_EQ(w.CountryEdit()->text(), "CZ");
  EXPECT_EQ(Rows(w.List(L::Model)), (QStringList{"Fabia", "Octavia"}));
  w.SelectRow(L::Model, 1);
  EXPECT_EQ(Rows(w.List(L::SubType)), (QStringList{"Combi", "RS"}));
  w.SelectRow(L::Engine, 0);
  EXPECT_EQ(w.DisplacementEdit()->text(), "1896");
  EXPECT_TRUE(w.FuelButton(kFuelDiesel)->isChecked());
  // A displacement that is not a number only gets a style sheet. The valid 1900 typed next clears
  // the style, and it is the value the store holds once the window closes.
  Type(w.DisplacementEdit(), "19x");
  EXPECT_FALSE(w.DisplacementEdit()->styleSheet().isEmpty());  // red, value kept
  Type(w.DisplacementEdit(), "1900");
  EXPECT_TRUE(w.DisplacementEdit()->styleSheet().isEmpty());

  // Choosing another make clears the selections below it.
  w.SelectRow(L::Manufacturer, 0);
  // Row 0 is the other make of the same concern, whose single model is listed. The subtype list
  // hides because no model is selected any more.
  EXPECT_EQ(Rows(w.List(L::Model)), (QStringList{"A4"}));
  EXPECT_TRUE(w.List(L::SubType)->isHidden());

  // Renaming shows in the row and reaches the store when the window closes.
  Type(w.NameEdit(L::Manufacturer), "Audi AG");
  EXPECT_EQ(w.List(L::Manufacturer)->item(0)->text(), "Audi AG");
  // The list shows the rename at once, but the store does not have it yet. Only done(Accepted)
  // writes it, together with the edited displacement read back below.
  EXPECT_EQ(FindManufacturerByName(cat, "Audi AG"), -1);
  w.done(QDialog::Accepted);
  EXPECT_GE(FindManufacturerByName(cat, "Audi AG"), 0);
  EXPECT_EQ(ReadEngines(cat.engines)[0].displacement, 1900);
}

// FindManufacturer selects both the make's concern and the make, which fills the model list the
// way two clicks would.
TEST_F(CatalogueWindowTest, ManagerAddsDeletesAndFinds) {
  TfCarModels w(cat);
  w.Prepare();
  w.FindManufacturer(QString::fromUtf8("Škoda"));
  ASSERT_EQ(w.List(L::Concern)->selectedItems().size(), 1);
  EXPECT_EQ(w.List(L::Concern)->selectedItems()[0]->text(), "Volkswagen Group");
  ASSERT_EQ(w.List(L::Manufacturer)->selectedItems().size(), 1);
  EXPECT_EQ(w.List(L::Manufacturer)->selectedItems()[0]->text(), QString::fromUtf8("Škoda"));
  EXPECT_EQ(Rows(w.List(L::Model)), (QStringList{"Fabia", "Octavia"}));

  w.AddEntryCommand(L::Model);  // appended unsorted, selected, with an empty name
  EXPECT_EQ(Rows(w.List(L::Model)), (QStringList{"Fabia", "Octavia", ""}));
  // Unlike a rename, a new model reaches the store as soon as its name is typed: the 4 models from
  // the file plus this one make 5.
  Type(w.NameEdit(L::Model), "Kodiaq");
  EXPECT_EQ(ReadModels(cat.models).size(), 5u);  // in the store at once

  w.SelectRow(L::Concern, 1);
  // Answered No, the removal does nothing and both rows stay. The second attempt, answered Yes,
  // removes the concern together with its makes and its engine, leaving only the other concern's
  // make.
  notifier.Script({TMsgAnswer::No});
  w.RemoveSelected(L::Concern);
  EXPECT_EQ(notifier.shown.back().text, "Odebrat koncern Volkswagen Group a všechny jeho výrobce?");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);
  EXPECT_EQ(w.List(L::Concern)->count(), 2);
  notifier.Script({TMsgAnswer::Yes});
  w.RemoveSelected(L::Concern);
  EXPECT_EQ(Rows(w.List(L::Concern)), (QStringList{"Stellantis"}));
  EXPECT_TRUE(w.List(L::Manufacturer)->isHidden());
  TNameList makes;
  ListManufacturerNames(cat, makes);
  EXPECT_EQ(makes, (TNameList{"Peugeot"}));
  EXPECT_TRUE(ReadEngines(cat.engines).empty());
  w.done(QDialog::Accepted);
}

// Enter after typing a name only ends the typing: the first "Přidat" of the
// window (the concerns') is no default button that would add an entry.
TEST_F(CatalogueWindowTest, EnterInANameBoxAddsNothing) {
  // The window is shown so that focus and key handling act as they do for a user.
  TfCarModels w(cat);
  w.Prepare();
  w.show();
  w.FindManufacturer(QString::fromUtf8("Škoda"));
  w.SelectRow(L::Model, 0);
  QLineEdit* name = w.NameEdit(L::Model);
  name->setFocus();
  Type(name, "Fabia Combi Scout");
  // Both Return in the model's name box and Enter in the concern's name box are tried. Neither one
  // adds a concern or closes the window. The typed name replaces the first model in place, so the
  // list keeps its order and is not sorted again.
  QTest::keyClick(name, Qt::Key_Return);
  QTest::keyClick(w.NameEdit(L::Concern), Qt::Key_Enter);
  EXPECT_EQ(Rows(w.List(L::Concern)), (QStringList{"Stellantis", "Volkswagen Group"}));
  EXPECT_EQ(Rows(w.List(L::Model)), (QStringList{"Fabia Combi Scout", "Octavia"}));
  EXPECT_TRUE(w.isVisible());
  // A focused button still answers Enter.
  w.AddButton(L::Model)->setFocus();
  // Three rows: the two models plus the empty one appended by the focused Add button.
  QTest::keyClick(w.AddButton(L::Model), Qt::Key_Return);
  EXPECT_EQ(w.List(L::Model)->count(), 3);
  w.done(QDialog::Accepted);
}

// AddManufacturerToCatalogue shows the dialog modally and returns the name that was added, or an
// empty string. The concern box lists the concerns sorted.
TEST_F(CatalogueWindowTest, AddManufacturerDialogRefusesADuplicate) {
  std::vector<QString> concerns;
  WithModal([&](QWidget* dialog) {
    auto* d = static_cast<TFAddManuf*>(dialog);
    for (int i = 0; i < d->ConcernBox()->count(); ++i) concerns.push_back(d->ConcernBox()->itemText(i));
    EXPECT_EQ(d->NameEdit()->text(), "SKODA");
    EXPECT_EQ(d->UrlEdit()->text(), "http://");
    Button(d, "Přidat")->click();
  });
  // The upper-case name without its háček is refused as a duplicate of the existing make, so the
  // duplicate check ignores both case and diacritics.
  EXPECT_EQ(AddManufacturerToCatalogue(cat, "SKODA"), "");
  EXPECT_EQ(concerns, (std::vector<QString>{"Stellantis", "Volkswagen Group"}));
  EXPECT_EQ(notifier.shown.back().text, "Výrobce již v databázi existuje.");

  WithModal([](QWidget* dialog) {
    auto* d = static_cast<TFAddManuf*>(dialog);
    d->ConcernBox()->setCurrentIndex(1);
    d->CountryEdit()->setText("CZ");
    Button(d, "Přidat")->click();
  });
  // Index 1 is the second concern in the box's sorted order. FindMakeAndModel then finds the new
  // make from a lower-case name and reports that concern for it.
  EXPECT_EQ(AddManufacturerToCatalogue(cat, "Tatra"), "Tatra");
  EXPECT_EQ(FindMakeAndModel(cat, "tatra", "").concern, FindConcernByName(cat, "Volkswagen Group"));

  // Storno closes the dialog without adding anything, so the call returns empty and the name stays
  // unknown.
  WithModal([](QWidget* dialog) { Button(dialog, "Storno")->click(); });
  EXPECT_EQ(AddManufacturerToCatalogue(cat, "Praga"), "");
  EXPECT_EQ(FindManufacturerByName(cat, "Praga"), -1);
}

TEST_F(CatalogueWindowTest, AddModelAndEngineDialogs) {
  // The make id passed to every dialog below.
  const int32_t skoda = FindManufacturerByName(cat, "Škoda");
  QString makeLabel;
  // The model dialog names its make in a label. The lower-case "octavia" is still refused as a
  // duplicate of the stored model.
  WithModal([&](QWidget* dialog) {
    makeLabel = static_cast<TFaddModel*>(dialog)->MakeLabel()->text();
    Button(dialog, "Přidat")->click();
  });
  EXPECT_EQ(AddModelToCatalogue(cat, skoda, "octavia"), "");
  EXPECT_EQ(makeLabel, QString::fromUtf8("Škoda"));
  EXPECT_EQ(notifier.shown.back().text, "Model již v databázi existuje.");

  bool dieselProposed = false, stayedOpen = false;
  // Two adds in one dialog session. "1,6" is not a whole number, so the first add shows a warning
  // and the dialog stays open. The emptied field is then accepted and stored as displacement -1.
  // The dialog for this name opens with diesel already checked.
  WithModal([&](QWidget* dialog) {
    auto* d = static_cast<TFaddEngine*>(dialog);
    dieselProposed = d->FuelButton(kFuelDiesel)->isChecked();
    d->DisplacementEdit()->setText("1,6");
    d->btnAddClick();
    stayedOpen = d->isVisible();
    d->DisplacementEdit()->clear();
    d->btnAddClick();
  });
  const int32_t vw = FindConcernByName(cat, "Volkswagen Group");
  EXPECT_EQ(AddEngineToCatalogue(cat, vw, skoda, "2.0 TDi"), "2.0 TDi");
  EXPECT_TRUE(dieselProposed);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(notifier.shown.back().text, "Objem motoru musí být celé číslo.");
  EXPECT_EQ(notifier.shown.back().icon, TMsgIcon::Warning);
  // The lookup ignores case: "2.0 tdi" finds the engine stored as "2.0 TDi".
  const int32_t id = FindEngineByName(cat, vw, skoda, "2.0 tdi");
  TEngineRecord e;
  ASSERT_TRUE(ReadEngine(cat.engines, id, e));
  EXPECT_EQ(e.displacement, -1);
  EXPECT_EQ(e.fuel, kFuelDiesel);
  EXPECT_EQ(e.manufacturer, skoda);

  bool petrolProposed = false;
  // Only the proposed fuel is read here. The add itself is refused because the engine from the
  // file already exists under this concern.
  WithModal([&](QWidget* dialog) {
    auto* d = static_cast<TFaddEngine*>(dialog);
    petrolProposed = d->FuelButton(kFuelPetrol)->isChecked();
    Button(d, "Přidat")->click();
  });
  EXPECT_EQ(AddEngineToCatalogue(cat, vw, skoda, "1.9 TDI"), "");  // the concern already has it
  EXPECT_FALSE(petrolProposed);
  EXPECT_EQ(notifier.shown.back().text, "Motor již v databázi existuje.");
}

TEST_F(CatalogueWindowTest, VinManagerEditsAndSavesTheTree) {
  // CRLF lines: a top entry with a prefix and a make, holding one child entry with a mask and a
  // model, each closed by END.
  WriteFileBytes(fs.dir / "db_vin.txt", "VIN=TMB\r\nmanuf=\x8Akoda\r\nVIN=------NE\r\nmodel=Octavia\r\nEND\r\nEND\r\n");
  TVINPatterns patterns;
  TfVINmanager w(cat, patterns);
  // The first callable gives the file to read and the second the file to write. Both name the same
  // virtual file, so the saved result can be read back.
  w.SetFiles([] { return VirtualFile("db_vin.txt"); }, [] { return VirtualFile("db_vin.txt"); });
  w.Open();
  ASSERT_EQ(w.Tree()->topLevelItemCount(), 1);
  // The top row shows its prefix with the make and an empty model. The panel and Delete stay off
  // until a row is selected.
  EXPECT_EQ(w.Tree()->topLevelItem(0)->text(0), QString::fromUtf8("TMB (Škoda   ; )"));
  EXPECT_TRUE(w.Panel()->isHidden());
  EXPECT_FALSE(w.DeleteAction()->isEnabled());

  // The child comes from the tree the manager filled in patterns, so edits made through the window
  // are checked on the same object.
  TVINEntry* child = patterns.tree.entries[0]->children[0].get();
  w.Select(child);
  EXPECT_FALSE(w.Panel()->isHidden());
  EXPECT_EQ(w.MakeBox()->currentText(), QString::fromUtf8("Škoda"));
  EXPECT_FALSE(w.MakeBox()->isEnabled());  // the parent defines it
  // The child's mask counts from the first VIN position, so the parent's TMB covers its first
  // three dashes. The rest is padded with dashes to 17 characters: 3 + 3 + 2 + 9.
  EXPECT_EQ(w.FullMask()->text(), "TMB---NE---------");
  EXPECT_GT(w.ModelBox()->count(), 0);  // the make's models from the catalogue
  // Typing upper-cases the mask. A bracketed class fills a single VIN position, so the 12
  // characters of "------N[A-E]" cover 8 positions. The ruler therefore shows 12345678, then four
  // dots under the extra characters, then the remaining positions.
  Type(w.MaskEdit(), "------n[a-e]");
  EXPECT_EQ(child->mask, "------N[A-E]");
  EXPECT_EQ(w.MaskEdit()->text(), "------N[A-E]");
  EXPECT_EQ(w.Ruler()->text(), "12345678....901234567");
  EXPECT_EQ(w.FullMask()->text(), "TMB---N[A-E]---------");
  // The box's LF line break is stored as CRLF. DecodeVIN finds this info for a VIN that starts
  // with TMB and has N and E at positions 7 and 8, since E falls within [A-E].
  w.InfoEdit()->setPlainText("a\nb");
  EXPECT_EQ(child->info, "a\r\nb");
  EXPECT_EQ(DecodeVIN(patterns.tree, "TMBJJ7NE8L0123456", 16).info, "a\r\nb");

  // The new sub-entry is selected under the child. After the scripted Yes, deleting it leaves the
  // child with no children and hides the panel.
  w.AddSubEntry();
  EXPECT_EQ(w.Selected()->parent, child);
  notifier.Script({TMsgAnswer::Yes});
  w.DeleteSelected();
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete vybraný řádek smazat?");
  EXPECT_TRUE(child->children.empty());
  EXPECT_TRUE(w.Panel()->isHidden());

  // Escape closes the window as its close button does, saving the file.
  QTest::keyClick(w.Tree(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  // The saved file holds the edited mask, the info line with its line break escaped as %0D%0A, and
  // a %{1} marker before the make and model values.
  EXPECT_EQ(ReadFileBytes(fs.dir / "db_vin.txt"),
            "VIN=TMB\r\nmanuf=%{1}\x8Akoda\r\nVIN=------N[A-E]\r\nmodel=%{1}Octavia\r\ninfo=a%0D%0Ab\r\nEND\r\nEND\r\n");
}

// The read callable names a file that is not there, so the manager opens empty. The write path's
// directory does not exist, so the save on close fails and close asks first: No keeps the window
// open, Yes closes it anyway.
TEST_F(CatalogueWindowTest, VinManagerAsksWhenTheFileCannotBeWritten) {
  TVINPatterns patterns;
  TfVINmanager w(cat, patterns);
  w.SetFiles([] { return VirtualFile("db_vin.txt"); }, [this] { return RealFile(fs.dir / "no/such/db_vin.txt"); });
  w.Open();
  w.AddTopLevel();
  notifier.Script({TMsgAnswer::No});
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(notifier.shown.back().text, "Nepodařilo se uložit soubor \"db_vin.txt\". Opravdu chcete zavřít okno?");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);
  notifier.Script({TMsgAnswer::Yes});
  w.close();
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
