/*
 * Tests TAutoForm, the records window of one vehicle. It covers what the window shows on opening,
 * adding, opening and deleting records, saving in both modes, and the close questions. It also
 * covers sending, the owner, damaged and read-only stores, and the registry of open car windows.
 * The fixture pins the clock, resets the config, opens the stores on the virtual file system and
 * stores one vehicle with two done records and a plan. TFakeWindows stands in for every editor the
 * window calls: each one logs a call string, writes scripted data and returns its confirm flag.
 * The tests read what the window asked for from calls, and what it wrote from the stores and the
 * trace log.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <map>

#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/Log.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestRecords.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/RecordListModel.h"
#include "ui/shell/CarWindows.h"

namespace {

// The pinned today; every record date below is an offset from it.
const TDateTime kToday = EncodeDate(2031, 3, 1);

// The editors and other windows, played by a script.
struct TFakeWindows {
  // Contacts that readContact and saveContact work on, keyed by ID; a missing ID makes readContact
  // fail.
  std::map<int32_t, TContactRecord> contacts;
  bool confirm = true;               // what the editors answer
  std::string description = "nový";  // what they write
  // What chooseContact returns; the owner test uses -1 as a cancelled choice.
  int32_t chosenOwner = -1;
  // One entry per editor call, in order, for the tests to compare.
  std::vector<std::string> calls;
  std::function<void()> whileEditing;  // what the user does while an editor is open
  bool sending = false;                // offers sending and saving data files

  TRecordWindowServices Services() {
    TRecordWindowServices s;
    // Logs the kind and the plate, writes the scripted description and date, and answers with
    // confirm.
    s.addRecord = [this](QWidget*, const Tautomobil& car, Tzaznam& r, int32_t kind) {
      calls.push_back("add " + std::to_string(kind) + " " + car.tag);
      r.description = description;
      r.db.date = kToday - 3;  // no km: the mileage rate stays as it was
      return confirm;
    };
    // Logs whether the window opened the record locked, and runs whileEditing before answering, so
    // a test can act while the editor is open.
    s.changeRecord = [this](QWidget*, const Tautomobil&, Tzaznam& r, bool locked) {
      calls.push_back(std::string("change ") + (locked ? "locked" : "open"));
      if (whileEditing) whileEditing();
      r.description = description;
      return confirm;
    };
    s.editRefueling = [this](QWidget*, Tzaznam& r) {
      calls.push_back("refuel");
      r.description = "litres=40,00|literprice=35,00|full=1|place=Brno";
      return confirm;
    };
    s.editTrip = [this](QWidget*, Tzaznam&) {
      calls.push_back("trip");
      return confirm;
    };
    // Sets the plate to 9Z9 9999, which then shows in the title and, after a save, in the store.
    s.changeVehicle = [this](QWidget*, Tautomobil& v) {
      calls.push_back("vehicle");
      v.tag = "9Z9 9999";
      return confirm;
    };
    s.editComments = [this](QWidget*, Tautomobil& v) {
      v.comments = "garáž";
      return confirm;
    };
    s.readContact = [this](int32_t id, TContactRecord& c) {
      auto it = contacts.find(id);
      if (it == contacts.end()) return false;
      c = it->second;
      return true;
    };
    s.saveContact = [this](TContactRecord& c) {
      contacts[c.ID] = c;
      return true;
    };
    s.chooseContact = [this](QWidget*, int32_t) { return chosenOwner; };
    s.editContact = [this](QWidget*, TContactRecord& c) {
      c.phones = "777 000 111";
      return confirm;
    };
    s.composeEmail = [this](const std::string& to, const std::string& subject) {
      calls.push_back("mail " + to + " " + subject);
    };
    s.vehicleSaved = [this](int32_t id) { calls.push_back("saved " + std::to_string(id)); };
    s.ownerChanged = [this](int32_t id) { calls.push_back("owner " + std::to_string(id)); };
    if (!sending) return s;  // the sending commands are hidden without them
    // Logs the selected record's store ID and global ID, which show whether the record was stored
    // before it was sent.
    s.sendRecord = [this](QWidget*, const TRecordWindowView& view, TSendWay) {
      const TzaznamDb& d = (*view.records)[static_cast<size_t>(view.selected)].db;
      calls.push_back("send " + std::to_string(d.ID) + " " + d.globalId);
    };
    s.saveExchangeFile = [this](QWidget*, const TRecordWindowView& view, bool all) {
      std::string ids;
      // One mark per record: + when it has a store ID and a global ID, - otherwise. The result
      // save all +++++ means every record was stored first.
      for (const Tzaznam& r : *view.records) ids += r.db.ID >= 0 && !r.db.globalId.empty() ? "+" : "-";
      calls.push_back(std::string("save ") + (all ? "all " : "one ") + ids);
    };
    return s;
  }
};

class AutoFormTest : public ::testing::Test {
 protected:
  // The clock is pinned to kToday plus a fraction of a day so dates do not depend on the real day.
  // The trace log is started for the tests that search it.
  void SetUp() override {
    TestApplication();
    SetClockForTests([] { return kToday + 0.4; });
    LoadDefaults(Config());
    ApplyConfig(Config());
    StartTraceLog("autoform");
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    TContactRecord owner;
    InitContact(owner);
    owner.ID = 7;
    owner.surname = "Novák";
    owner.firstName = "Jan";
    owner.email = "jan@example.cz";
    owner.other = "volat po 16. hodině";
    fake.contacts[7] = owner;
    car = AddCar("1A2 3456", 7);
    // Two done readings 400 days apart, at 20000 and 30000 km, and a plan at 32500 km with no
    // date. The oldest gets a price, invoice number 42 and the unpaid flag.
    AZaznamy records = {
        TestRecord(car, kKindDone, kToday - 410, 20000, "Výměna oleje"),
        TestRecord(car, kKindDone, kToday - 10, 30000, "Kontrola brzd"),
        TestRecord(car, kKindPlan, 0, 32500, "Rozvody"),
    };
    records[0].db.priceWrk = 900;
    records[0].db.invoiceNr = 42;
    records[0].db.flags = kFlagUnpaid;
    ASSERT_TRUE(stores.records->SaveCarRecords(car, records));
  }
  // Clears the car-window registry, the clock and the config, all of them process-wide, so no test
  // leaks into the next.
  void TearDown() override {
    SetCarWindowsContext({});
    SetClockForTests(nullptr);
    LoadDefaults(Config());
  }

  // Returns the ID the car store assigned; archived vehicles carry kArchivedMark.
  int32_t AddCar(const std::string& tag, int32_t owner, bool archived = false) {
    Tautomobil v;
    InitVehicle(v);
    v.tag = tag;
    v.manufacturer = "Škoda";
    v.model = "Octavia";
    v.subtype = "Combi";
    v.engine = "1.9 TDI";
    v.ownerID = owner;
    if (archived) v.archived = kArchivedMark;
    stores.cars->CreateCar(v, "");
    return v.ID;
  }

  std::unique_ptr<TAutoForm> OpenForm(int32_t id) {
    auto form = std::make_unique<TAutoForm>(*stores.cars, *stores.records, fake.Services());
    EXPECT_TRUE(form->Open(id));
    return form;
  }

  AZaznamy Stored() {
    AZaznamy r;
    stores.records->LoadCarRecords(car, r);
    return r;
  }

  // The trace file is stored in Windows-1250 and is converted so it can be searched as UTF-8.
  std::string TraceText() { return Cp1250ToUtf8(ReadFileBytes(fs.dir / TraceLogName())); }

  // Reads one column's display text for every row of the list model, in view order and after any
  // search filter.
  std::vector<std::string> Column(TAutoForm& form, int column) {
    std::vector<std::string> out;
    const TRecordListModel& m = form.Rows();
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.data(m.index(r, column), Qt::DisplayRole).toString().toStdString());
    return out;
  }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TRecordingDesktop desktop;
  TStoreSet stores;
  TFakeWindows fake;
  int32_t car = -1;
};

}  // namespace

TEST_F(AutoFormTest, OpeningShowsVehicleOwnerRowsAndRate) {
  auto form = OpenForm(car);
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Záznamy automobilu - 1A2 3456"));
  EXPECT_EQ(form->ButtonCaption(), QString::fromUtf8("1A2 3456 - Škoda Octavia Combi"));
  EXPECT_EQ(form->OwnerNameLabel()->text(), QString::fromUtf8("Novák, Jan"));
  // Rows are sorted by date. The plan shows kToday + 90: the two readings give 10000 km in 400
  // days, which is 25 km a day. The 2500 km left to 32500 then take 100 days from kToday - 10.
  EXPECT_EQ(Column(*form, 0), (std::vector<std::string>{DateText(kToday - 410), DateText(kToday - 10),
                                                         DateText(kToday + 90)}));
  EXPECT_EQ(Column(*form, 2), (std::vector<std::string>{"Výměna oleje", "Kontrola brzd", "Rozvody"}));
  // The price column holds 900 for the priced record, 0 for the unpriced done record and nothing
  // for the plan; the next column marks the plan with <plán>.
  EXPECT_EQ(Column(*form, 3), (std::vector<std::string>{"900", "0", ""}));
  EXPECT_EQ(Column(*form, 4), (std::vector<std::string>{"0", "0", "<plán>"}));
  // 25 km a day times 365 is 9125 km a year.
  EXPECT_EQ(form->KmPerYearLabel()->text(), "9125");
  EXPECT_TRUE(form->WarningLabel()->isHidden());
  EXPECT_FALSE(form->Modified());
  // No editor for trips here: no trip command; printing and the rest are
  // not part of this program yet.
  EXPECT_TRUE(form->PrintButton()->isHidden());
  EXPECT_TRUE(form->TextButton()->isHidden());
  EXPECT_TRUE(form->SendButton()->isHidden());
  EXPECT_TRUE(form->AttachmentsButton()->isHidden());
  // The latest record is selected: its documents and the description pane.
  EXPECT_EQ(form->SelectedRecord(), 2);
  form->SelectRecord(0);
  // Label index 2 shows the record's invoice number 42, label 0 is empty, and the unpaid flag
  // shows its label.
  EXPECT_EQ(form->DocumentLabel(2)->text(), "42");
  EXPECT_EQ(form->DocumentLabel(0)->text(), "");
  EXPECT_FALSE(form->UnpaidLabel()->isHidden());
  EXPECT_EQ(form->DescriptionPane()->toPlainText(), QString::fromUtf8("Výměna oleje"));
  EXPECT_NE(TraceText().find("Open car ID#1 1A2 3456 - Škoda Octavia Combi"), std::string::npos);

  // A bold label copies its text; the e-mail label composes a message.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A left press on the owner label copies its text to the clipboard.
  QApplication::sendEvent(form->OwnerNameLabel(), &press);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Novák, Jan"));
  form->UmailClick();
  EXPECT_EQ(fake.calls.back(), "mail jan@example.cz Servis");
  Screenshot(form.get(), "records-window");

  // Searching: one character shows all, more filter folded descriptions.
  form->SearchBox()->setText("K");
  // One character leaves all three rows. Longer text is matched with case and accents folded, so
  // vymena finds the oil-change record.
  EXPECT_EQ(form->Rows().rowCount(), 3);
  form->SearchBox()->setText("kontrola BRZD");
  EXPECT_EQ(Column(*form, 2), std::vector<std::string>{"Kontrola brzd"});
  form->SearchBox()->setText("vymena");
  EXPECT_EQ(Column(*form, 2), std::vector<std::string>{"Výměna oleje"});
}

TEST_F(AutoFormTest, MissingAndArchivedVehicles) {
  TAutoForm missing(*stores.cars, *stores.records, fake.Services());
  // An unknown ID fails to open and shows one error.
  EXPECT_FALSE(missing.Open(99));
  ASSERT_EQ(notifier.Texts(), std::vector<std::string>{"Nemohu nalézt záznam"});
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");

  const int32_t archived = AddCar("ARCH", -1, true);
  // Yes to the unarchive question marks the window modified, because the vehicle has to be saved
  // to leave the archive.
  notifier.Script({TMsgAnswer::Yes});
  auto form = OpenForm(archived);
  EXPECT_EQ(notifier.shown.back().text,
            "Vozidlo je archivováno. Chcete jej přesunout z archivu do aktivní databáze?");
  EXPECT_TRUE(form->Modified());
  // An owner ID of -1 is shown as <neznámý>.
  EXPECT_EQ(form->OwnerNameLabel()->text(), QString::fromUtf8("<neznámý>"));
  // With no DONE reading: the default rate and its warning.
  EXPECT_EQ(form->KmPerYearLabel()->text(), "15000");
  EXPECT_FALSE(form->WarningLabel()->isHidden());
  // Saving clears the archive mark and stores a fixed last-service date, since the vehicle has no
  // done record.
  form->SaveButton()->click();
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(archived, v));
  EXPECT_FALSE(v.IsArchived());
  EXPECT_EQ(v.lastService, EncodeDate(2000, 1, 1));
}

TEST_F(AutoFormTest, AddOpenAndDeleteRecords) {
  auto form = OpenForm(car);
  // Cancelled: nothing added.
  fake.confirm = false;
  form->NovyZaznamClick(kKindDone);
  EXPECT_EQ(form->Records().size(), 3u);
  EXPECT_FALSE(form->Modified());
  // A cancelled add leaves the list and the modified state as they were, and is traced.
  EXPECT_NE(TraceText().find("Car ID#1: add record cancelled"), std::string::npos);
  // Confirmed: the record joins the list, selected, the window modified.
  fake.confirm = true;
  fake.description = "\x04\x01Výměna filtru\x03" "0\x03-1\x03" "0\x03" "100.000\x03" "1.000\x03" "0.000\x02"
                     "\x01" "Filtr\r\nvzduchový\x03" "1\x03-1\x03" "0\x03" "50.000\x03" "1.000\x03" "0.000\x02";
  form->NovyZaznamClick(kKindDone);
  EXPECT_EQ(fake.calls.back(), "add 1 1A2 3456");
  ASSERT_EQ(form->Records().size(), 4u);
  EXPECT_EQ(form->SelectedRecord(), 3);
  EXPECT_TRUE(form->Modified());
  // The new record, dated kToday - 3, sorts before the plan at kToday + 90. It is therefore row 2
  // of the list while being index 3 of Records().
  EXPECT_EQ(Column(*form, 2)[2], "Výměna filtru; ; ");
  // The trace names the record by its list text, never by the raw bytes.
  EXPECT_NE(TraceText().find("Car ID#1: Added record ID#-1 Výměna filtru; ; "), std::string::npos);
  // The pane lists the items under the description, each indented four spaces, and the CRLF inside
  // an item starts a new line.
  EXPECT_EQ(form->DescriptionPane()->toPlainText(), QString::fromUtf8("Výměna filtru\n    Filtr\n    vzduchový\n"));
  form->NovyZaznamClick(kKindRefuel);
  EXPECT_EQ(Column(*form, 4).back(), "<plán>");  // refuelled three days ago: sorted before the plan
  EXPECT_EQ(form->Records().back().db.kind, kKindRefuel);

  // Opening a record goes to its editor in the locked mode.
  form->SelectRecord(1);
  fake.description = "Kontrola brzd a kapaliny";
  // Opening a record sends it to its kind's editor in locked mode and takes back what the editor
  // wrote.
  form->ZobrazZaznamClick();
  EXPECT_EQ(fake.calls.back(), "change locked");
  EXPECT_EQ(form->Records()[1].description, "Kontrola brzd a kapaliny");
  // An unknown kind shows an error and changes nothing.
  AZaznamy stored = Stored();
  // Kind 77 matches no editor. The second window, opened over the changed store, shows one error
  // and stays unmodified.
  stored[0].db.kind = 77;
  ASSERT_TRUE(stores.records->SaveCarRecords(car, stored));
  auto other = OpenForm(car);
  other->SelectRecord(0);
  notifier.shown.clear();
  other->ZobrazZaznamClick();
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
  EXPECT_FALSE(other->Modified());

  // Deleting asks; No keeps the record, Yes moves the last into its place.
  form->SelectRecord(0);
  // Delete asks with No as the default answer; No keeps all five records.
  notifier.Script({TMsgAnswer::No});
  form->BtnOdstranitClick();
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete odstranit záznam?");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);
  EXPECT_EQ(form->Records().size(), 5u);
  notifier.Script({TMsgAnswer::Yes});
  form->BtnOdstranitClick();
  ASSERT_EQ(form->Records().size(), 4u);
  // Yes removes record 0 and moves the last record, the refuel, into index 0. The selection goes
  // to index 1, the row that followed.
  EXPECT_EQ(form->Records()[0].db.kind, kKindRefuel);
  EXPECT_EQ(form->SelectedRecord(), 1);  // the row that followed, not the moved record
  EXPECT_NE(TraceText().find("Car ID#1: Delete record #1 (" + DateText(kToday - 410) + ", 20000, Výměna oleje)"),
            std::string::npos);

  // Saving writes the set: the deleted record goes, the new ones get IDs.
  form->SaveButton()->click();
  EXPECT_FALSE(form->Modified());
  stored = Stored();
  ASSERT_EQ(stored.size(), 4u);
  // vehicleSaved is called with car ID 1 after the save, and lastService becomes the newest done
  // date, kToday - 3.
  EXPECT_EQ(fake.calls.back(), "saved 1");
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(car, v));
  EXPECT_EQ(v.lastService, kToday - 3);
  // The plan's estimated date is stored for the reminders: with one reading
  // left, 2500 km at the default rate are 61 days.
  for (const Tzaznam& r : stored) {
    if (r.db.kind == kKindPlan) {
      // The default rate is 15000 / 365, about 41.1 km a day. 2500 km at that rate take about 60.8
      // days, which rounds to 61, counted from the reading at kToday - 10.
      EXPECT_EQ(r.db.sortDate, static_cast<int32_t>(kToday) - 10 + 61);
    }
  }
  EXPECT_NE(TraceText().find("Car ID#1 saved. LastService=" + DateText(kToday - 3)), std::string::npos);
}

TEST_F(AutoFormTest, DoubleClickAndEnterOpenTheRecordOnce) {
  auto form = OpenForm(car);
  // The window must be shown and exposed so real mouse events reach the list's viewport.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  fake.confirm = false;
  TBackgroundTableView* list = form->List();
  const QRect row = list->visualRect(form->Rows().index(1, 2));
  // A double click; the button is let go while the editor is open.
  const QPoint at = list->viewport()->mapTo(form.get(), row.center());
  // The release arrives while the editor from the double click is open, as a real user's would.
  fake.whileEditing = [&] { QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, at); };
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  // The click, the double click and the late release together open the record only once.
  EXPECT_EQ(fake.calls, std::vector<std::string>{"change locked"});
  fake.whileEditing = nullptr;
  list->setFocus();
  // Enter on the focused list opens the selected record once more.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"change locked", "change locked"}));
}

TEST_F(AutoFormTest, InstantSaveStoresEveryChangeAndOffersOnlyClose) {
  // With instantsave, each change is written at once; Save and Cancel are hidden and Close stays.
  Config().instantsave = true;
  auto form = OpenForm(car);
  EXPECT_TRUE(form->SaveButton()->isHidden());
  EXPECT_TRUE(form->CancelButton()->isHidden());
  EXPECT_FALSE(form->CloseButton()->isHidden());
  // A new plan is stored immediately: four stored records, an ID assigned, and nothing held.
  form->NovyZaznamClick(kKindPlan);
  EXPECT_FALSE(form->Modified());
  ASSERT_EQ(Stored().size(), 4u);
  EXPECT_GE(form->Records().back().db.ID, 0);
  // Vehicle data changed without the flag is saved by closing.
  form->sbEnableEditClick();
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Záznamy automobilu - 9Z9 9999"));
  form->show();
  // Closing stores the held vehicle change, as the reloaded tag shows.
  form->close();
  EXPECT_TRUE(form->isHidden());
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(car, v));
  EXPECT_EQ(v.tag, "9Z9 9999");
}

TEST_F(AutoFormTest, SendingARecordNotYetStoredSavesItFirst) {
  Config().instantsave = false;
  fake.sending = true;
  auto form = OpenForm(car);
  // The new done record at index 3 has no store ID yet.
  form->NovyZaznamClick(kKindDone);
  ASSERT_EQ(form->SelectedRecord(), 3);
  // Declined: nothing saved, nothing sent.
  notifier.Script({TMsgAnswer::No});
  // After No the question has been shown, but nothing is stored and the last call is still the
  // add, so nothing was sent.
  form->tbSendClick();
  EXPECT_EQ(notifier.shown.back().text, "Záznam ještě není uložen. Před odesláním se změny vozidla uloží. Pokračovat?");
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(fake.calls.back(), "add 1 1A2 3456");
  // Accepted: stored first, then sent with the store's IDs.
  notifier.Script({TMsgAnswer::Yes});
  form->tbSendClick();
  ASSERT_EQ(Stored().size(), 4u);
  EXPECT_FALSE(form->Modified());
  const TzaznamDb& sent = form->Records()[3].db;
  ASSERT_GE(sent.ID, 0);
  EXPECT_FALSE(sent.globalId.empty());
  EXPECT_EQ(fake.calls.back(), "send " + std::to_string(sent.ID) + " " + sent.globalId);
  // A stored record goes without a question.
  const size_t questions = notifier.shown.size();
  form->SelectRecord(0);
  // A record already stored is sent at once, with no question added.
  form->tbSendClick();
  EXPECT_EQ(notifier.shown.size(), questions);
  EXPECT_EQ(fake.calls.back().rfind("send " + std::to_string(form->Records()[0].db.ID) + " ", 0), 0u);

  // Saving every record in a data file stores a new one first too.
  form->NovyZaznamClick(kKindPlan);
  notifier.Script({TMsgAnswer::Yes});
  // Saving all records to a data file while a plan is unstored asks once, stores it, and then
  // every record has a store ID and a global ID.
  form->tbSaveFileClick(true);
  EXPECT_EQ(notifier.shown.back().text,
            "Některé záznamy ještě nejsou uloženy. Před odesláním se změny vozidla uloží. Pokračovat?");
  EXPECT_EQ(fake.calls.back(), "save all +++++");
  EXPECT_EQ(Stored().size(), 5u);
}

TEST_F(AutoFormTest, ClosingAsksWhileChangesAreHeld) {
  // Each case leaves the window holding a different kind of change: a deleted record, vehicle
  // data, or comments.
  struct Case {
    const char* name;
    std::function<void(TAutoForm&)> change;
  } cases[] = {
      {"record deleted",
       [this](TAutoForm& f) {
         f.SelectRecord(0);
         notifier.Script({TMsgAnswer::Yes});
         f.BtnOdstranitClick();
       }},
      {"vehicle data", [](TAutoForm& f) { f.sbEnableEditClick(); }},
      {"additional information", [](TAutoForm& f) { f.btnEditCommentClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = OpenForm(car);
    form->show();
    c.change(*form);
    // No to the cancel question keeps the window; Yes on close hides it without saving.
    notifier.Script({TMsgAnswer::No});
    form->CancelButton()->click();
    EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete stornovat provedené změny?");
    EXPECT_FALSE(form->isHidden());
    notifier.Script({TMsgAnswer::Yes});
    form->close();
    EXPECT_TRUE(form->isHidden());
    notifier.shown.clear();
  }
  EXPECT_EQ(Stored().size(), 3u);  // nothing was saved
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(car, v));
  EXPECT_EQ(v.tag, "1A2 3456");
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("Cancel modifications for car ID#1"), std::string::npos);
  EXPECT_NE(trace.find("Car ID#1: close cancelled; windows remains open"), std::string::npos);
  EXPECT_NE(trace.find("Car ID#1: close confirmed without save"), std::string::npos);

  // In the simple mode the text box holds the comments.
  Config().simplerecords = true;
  auto simple = OpenForm(car);
  simple->show();
  EXPECT_TRUE(simple->SimpleText()->isVisible());
  // The text box's line breaks are stored as CRLF in the vehicle comments. Save in this mode also
  // closes the window.
  simple->SimpleText()->setPlainText(QString::fromUtf8("STK do 5/2032\nzimní pneu"));
  EXPECT_TRUE(simple->HasUnsavedChanges());
  simple->SaveButton()->click();
  EXPECT_TRUE(simple->isHidden());
  ASSERT_TRUE(stores.cars->LoadCar(car, v));
  EXPECT_EQ(v.comments, "STK do 5/2032\r\nzimní pneu");
}

TEST_F(AutoFormTest, FailedSaveKeepsTheWindowOpenAndModified) {
  auto form = OpenForm(car);
  form->show();
  form->NovyZaznamClick(kKindOrder);
  // The stores stop taking writes (as on a full or lost disk).
  stores.CloseAll();
  notifier.shown.clear();
  // The failed save leaves the window open and modified and keeps the added record in memory. The
  // vehicle is never reported as saved.
  form->SaveButton()->click();
  EXPECT_FALSE(form->isHidden());
  EXPECT_TRUE(form->Modified());
  ASSERT_FALSE(notifier.shown.empty());
  EXPECT_NE(notifier.shown.back().text.find("se nepodařilo celé uložit"), std::string::npos);
  EXPECT_EQ(form->Records().size(), 4u);  // nothing typed is lost
  EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "saved 1"), 0);
  // Yes discards the held changes on close, so the test ends with no question pending.
  notifier.Script({TMsgAnswer::Yes});
  form->close();
}

TEST_F(AutoFormTest, DamagedRecordIsShownButNeitherChangedNorDeleted) {
  // The second record's description fails after its first block.
  AZaznamy stored = Stored();
  // 600 characters take the description past its first blob block. The second block's length is
  // then patched while the stores are closed.
  stored[1].description = std::string(600, 'x');
  ASSERT_TRUE(stores.records->SaveCarRecords(car, stored));
  const int32_t second = SecondBlockOf(stores.records->Blobs(), stored[1].db.popisBLOBID);
  ASSERT_GT(second, 0);
  stores.CloseAll();
  PatchBlockLength(fs.dir / "db_rec_blob.dat", second, 599);
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  notifier.shown.clear();
  auto form = OpenForm(car);
  ASSERT_EQ(notifier.shown.size(), 2u);  // the store's error, then the window's one warning
  EXPECT_EQ(notifier.shown[1].caption, "Upozornění");
  ASSERT_EQ(form->Records().size(), 3u);
  // Only the part read before the damage, 248 characters, is loaded.
  EXPECT_EQ(form->Records()[1].description, std::string(248, 'x'));
  form->SelectRecord(1);
  notifier.shown.clear();
  // Opening and deleting the damaged record each show one message and call no editor.
  form->ZobrazZaznamClick();
  form->BtnOdstranitClick();
  EXPECT_EQ(notifier.shown.size(), 2u);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(form->Records().size(), 3u);
  // ChangeRecord refuses the damaged record but accepts another one. The save then writes the
  // other record and leaves the damaged one as it was stored.
  EXPECT_FALSE(form->ChangeRecord(stored[1].db.ID, [](Tzaznam& r) { r.db.kind = kKindPlanNoWarn; }));
  // A change of another record still saves; the damaged one stays as it is.
  EXPECT_TRUE(form->ChangeRecord(stored[2].db.ID, [](Tzaznam& r) { r.db.kind = kKindPlanNoWarn; }));
  EXPECT_TRUE(form->SaveVehicle());
  Tzaznam again;
  // Loading the damaged record still fails, yet it yields the same 248 characters.
  EXPECT_FALSE(stores.records->LoadCarRecord(stored[1].db.ID, again));
  EXPECT_EQ(again.description, std::string(248, 'x'));
  EXPECT_EQ(Stored()[2].db.kind, kKindPlanNoWarn);
}

TEST_F(AutoFormTest, OwnerChangeAndEdit) {
  const int32_t ownerless = AddCar("BEZ", -1);
  auto form = OpenForm(ownerless);
  // Without an owner, editing the owner's details only warns.
  form->sbChangeOwnerInfoClick();
  EXPECT_EQ(notifier.shown.back().text, "Nejprve vyberte majitele.");
  EXPECT_EQ(notifier.shown.back().caption, "Upozornění");
  fake.chosenOwner = -1;  // cancelled
  form->sbChangeOwnerClick();
  EXPECT_FALSE(form->Modified());
  fake.chosenOwner = 7;
  // Choosing contact 7 sets the owner, modifies the window and shows the owner's name.
  form->sbChangeOwnerClick();
  EXPECT_TRUE(form->Modified());
  EXPECT_EQ(form->Vehicle().ownerID, 7);
  EXPECT_EQ(form->OwnerNameLabel()->text(), QString::fromUtf8("Novák, Jan"));
  // Editing the owner saves the contact through saveContact and reports ownerChanged with its ID.
  form->sbChangeOwnerInfoClick();
  EXPECT_EQ(fake.contacts[7].phones, "777 000 111");
  EXPECT_EQ(fake.calls.back(), "owner 7");
  fake.contacts.erase(7);
  // With the contact gone, reading it fails and the window says so.
  form->sbChangeOwnerInfoClick();
  EXPECT_EQ(notifier.shown.back().text, "Nepodařilo se načíst záznam z databáze");
}

TEST_F(AutoFormTest, CarWindowsKeepOnePerVehicleWithItsButton) {
  QWidget main;
  QStringList buttons;
  int active = -2, closedAll = 0;
  // The registry is process-wide. The context supplies the stores, services and parent, the
  // callback that shows one button per open window, and the callback for the last window closing.
  TCarWindowsContext c;
  c.cars = stores.cars.get();
  c.records = stores.records.get();
  c.services = fake.Services();
  c.parent = &main;
  c.showButtons = [&](const QStringList& captions, int a) {
    buttons = captions;
    active = a;
  };
  c.allClosed = [&] { ++closedAll; };
  SetCarWindowsContext(c);
  const int32_t second = AddCar("2B3 4567", 7);
  OpenCarWindow(car);
  OpenCarWindow(second);
  OpenCarWindow(car);  // already open: brought to the front
  OpenCarWindow(99);   // missing: no window
  // One button per distinct vehicle, in opening order; the repeated and the missing ID added none.
  EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("1A2 3456 - Škoda Octavia Combi"),
                                  QString::fromUtf8("2B3 4567 - Škoda Octavia Combi")}));
  EXPECT_TRUE(AnyCarWindowOpen());
  EXPECT_TRUE(IsCarWindowOpen(second));
  EXPECT_FALSE(IsCarWindowOpen(99));
  TAutoForm* first = CarWindowOf(car);
  ASSERT_NE(first, nullptr);
  first->close();
  // The checks follow processEvents, which lets the close finish before the registry is read.
  QApplication::processEvents();
  EXPECT_FALSE(IsCarWindowOpen(car));
  EXPECT_EQ(buttons, QStringList{QString::fromUtf8("2B3 4567 - Škoda Octavia Combi")});
  EXPECT_EQ(closedAll, 0);
  CarWindowOf(second)->close();
  QApplication::processEvents();
  EXPECT_FALSE(AnyCarWindowOpen());
  EXPECT_TRUE(buttons.isEmpty());
  // allClosed fires once, when the last window goes.
  EXPECT_EQ(closedAll, 1);
}

TEST_F(AutoFormTest, RecordChosenElsewhereIsSelectedEvenWhenTheSearchHidesIt) {
  auto form = OpenForm(car);
  const AZaznamy stored = Stored();
  form->SearchBox()->setText("brzd");
  ASSERT_EQ(Column(*form, 2).size(), 1u);
  // Selecting the plan, which the brzd filter hides, clears the search so its row can be shown and
  // selected.
  EXPECT_TRUE(form->SelectRecordID(stored[2].db.ID));  // the plan "Rozvody"
  EXPECT_TRUE(form->SearchBox()->text().isEmpty());
  ASSERT_GE(form->SelectedRecord(), 0);
  EXPECT_EQ(form->Records()[static_cast<size_t>(form->SelectedRecord())].description, "Rozvody");
  // An ID that is not among the records selects nothing and returns false.
  EXPECT_FALSE(form->SelectRecordID(9999));
}

// Long names in the vehicle and owner panels are drawn cut: the window stays
// within our users' 1280 × 800 screen with its buttons, and a click on a
// value still copies it whole.
TEST_F(AutoFormTest, LongNamesKeepTheWindowOnTheScreen) {
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1AB 2345";
  v.manufacturer = "Mercedes-Benz";
  v.model = "Sprinter 316 CDI Kastenwagen Hochdach";
  v.subtype = "Maxi Kasten mit Doppelkabine, Allradantrieb 4x4, verlängerter Radstand, Werkstattwagen";
  v.engine = "2.1 CDI BlueEFFICIENCY 120 kW Euro 6 mit Partikelfilter und Harnstoffeinspritzung";
  v.vin = "WDB9066331S123456";
  v.ownerID = 7;
  fake.contacts[7].company = "Autodoprava a stavební mechanizace Novák, Svoboda a synové, veřejná obchodní společnost";
  fake.contacts[7].street = "Na Vyhlídce nad Starým rybníkem u Zámeckého parku 1234/56";
  stores.cars->CreateCar(v, "");
  ASSERT_GE(v.ID, 0);
  auto form = OpenForm(v.ID);
  form->show();
  QApplication::processEvents();
  const QRect free = form->screen()->availableGeometry();
  EXPECT_LE(form->frameGeometry().width(), free.width());
  EXPECT_LE(form->frameGeometry().height(), free.height());
  // The right edge of every visible button must lie within the window's width.
  for (QPushButton* b : form->findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    EXPECT_LE(b->mapTo(form.get(), QPoint(b->width(), 0)).x(), form->width()) << b->text().toStdString();
  }
  QLabel* makeType = nullptr;
  for (QLabel* l : form->findChildren<QLabel*>())
    if (l->text().startsWith("Mercedes-Benz Sprinter 316 CDI")) makeType = l;
  ASSERT_NE(makeType, nullptr);
  // The label's text is wider than the label, so it is drawn cut, yet a click copies the whole
  // text.
  EXPECT_GT(makeType->fontMetrics().horizontalAdvance(makeType->text()), makeType->width());  // drawn cut
  QTest::mouseClick(makeType, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), makeType->text());
  form->hide();
}

// A damaged blob file makes the stores read-only: the records window shows
// everything, offers nothing that changes it, and Ctrl+S says why without
// writing.
TEST_F(AutoFormTest, ReadOnlyStoresRefuseEveryChangeWithTheReason) {
  stores.CloseAll();
  // The blob file is damaged while the stores are closed. The records file is read now to prove
  // later that nothing was written.
  std::string blob = ReadFileBytes(fs.dir / "db_cars_blob.dat");
  const int32_t broken = 999999;
  std::memcpy(&blob[312 + 256 * 5], &broken, 4);  // the link of table block 5
  WriteFileBytes(fs.dir / "db_cars_blob.dat", blob);
  const std::string records = ReadFileBytes(fs.dir / "db_records.dat");
  notifier.shown.clear();
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  // Opening the stores reports the damage once; that text is the reason every refused change must
  // repeat.
  ASSERT_EQ(notifier.shown.size(), 1u);
  const std::string reason = notifier.shown[0].text;
  EXPECT_NE(reason.find("db_cars_blob.dat je poškozený; do databáze nelze zapisovat. Spusťte kontrolu a opravu."),
            std::string::npos)
      << reason;
  notifier.shown.clear();
  auto form = OpenForm(car);
  form->show();
  // Opening the window adds no message of its own.
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_EQ(form->Records().size(), 3u);
  EXPECT_FALSE(form->SaveButton()->isEnabled());
  EXPECT_FALSE(form->AddButton()->isEnabled());
  EXPECT_TRUE(form->windowTitle().endsWith(QString::fromUtf8(" (jen pro čtení)")));
  form->SelectRecord(0);
  form->BtnOdstranitClick();
  form->NovyZaznamClick(kKindOrder);
  form->sbEnableEditClick();
  EXPECT_EQ(form->Records().size(), 3u);
  EXPECT_TRUE(fake.calls.empty());
  // Delete, add and vehicle edit each show the reason and reach no editor.
  ASSERT_EQ(notifier.shown.size(), 3u);
  for (const TMessageBox& m : notifier.shown) EXPECT_EQ(m.text, reason);
  notifier.shown.clear();
  // Ctrl+S is refused with the same reason and leaves the window open.
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, reason);
  EXPECT_FALSE(form->isHidden());
  // Both files are unchanged byte for byte.
  EXPECT_EQ(ReadFileBytes(fs.dir / "db_records.dat"), records);
  EXPECT_EQ(ReadFileBytes(fs.dir / "db_cars_blob.dat"), blob);
  form->close();
  EXPECT_EQ(notifier.shown.size(), 1u);  // nothing held that could be lost
}
