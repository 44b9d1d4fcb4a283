/*
 * Tests three ways of sending a vehicle's service records to its owner. The first uploads an
 * exchange document to the web service and mails the owner the file's address. The second saves
 * the document to a chosen path. The third writes it to a folder and hands it as an attachment to
 * the mail program. The fixture starts the local service, builds one vehicle, one owner with an
 * email and two stored records, and points a view at them with the second row selected. Each test
 * reads back what was uploaded or written by parsing it as an exchange document, and checks what
 * the notifier showed and what the desktop was asked to mail.
 */
#include <gtest/gtest.h>

#include "exchange/ExchangeFormat.h"
#include "exchange/IdentityHash.h"
#include "exchange/SendRecords.h"
#include "exchange/WebService.h"
#include "settings/Config.h"
#include "storage/DateTime.h"
#include "storage/FileSystemSetup.h"
#include "storage/SharedLibrary.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StandInWebService.h"
#include "tests/support/TestFileSystems.h"

namespace {

using TFailure = TStandInWebService::TFailure;

class SendRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDefaults(config);
    ASSERT_TRUE(service.Start());
    web.SetServiceUrl(service.BaseUrl());
    web.SetEmailMethod(1);
    InitVehicle(vehicle);
    vehicle.globalId = "CAR:dilna-00000001";
    vehicle.tag = "1B2 3456";
    vehicle.manufacturer = "Škoda";
    vehicle.model = "Octavia";
    vehicle.subtype = "Combi";
    vehicle.engine = "1.9 TDI";
    InitContactDefault(owner);
    owner.globalId = "CUS:dilna-00000001";
    owner.surname = "Řehoř";
    owner.email = "jan@example.cz";
    // Builds two stored records. The day also gives the ID and the global-ID suffix: day 3 gives
    // ID 3 and suffix 3, and day 14 gives ID 14 and suffix 14 % 10 = 4, so the two global IDs
    // differ.
    for (int day : {3, 14}) {
      Tzaznam r;
      InitRecord(r, 1, kKindDone);
      // A non-negative ID with a global ID counts as saved; the later tests clear both to get a
      // record that is refused as not saved.
      r.db.ID = day;  // stored
      r.db.globalId = "REC:dilna-0000000" + std::to_string(day % 10);
      r.db.date = EncodeDate(2026, 3, day);
      records.push_back(r);
    }
    view.vehicle = &vehicle;
    view.owner = &owner;
    view.records = &records;
    // rowOrder maps list rows to record indices; selected = 1 picks records[1], the day-14 record,
    // which the tests expect as the single record sent.
    view.rowOrder = {0, 1};
    view.selected = 1;
  }

  // Parses the body of the i-th upload as XML and deserializes it; at() throws if fewer uploads
  // were received, so a missing upload fails the test instead of reading past the end.
  TDeserializedData Uploaded(size_t i) {
    return ReadExchangeDocument(C_XMLDocument::FromText(service.Uploads().at(i).second).GetRoot());
  }

  TTestFileSystems files;
  TRecordingNotifier notifier;
  TRecordingDesktop desktop;
  TStandInWebService service;
  TWebService web;
  TConfig config;
  Tautomobil vehicle;
  TContactRecord owner;
  AZaznamy records;
  TServiceBookView view;
};

}  // namespace

// The upload name comes from make, model, subtype and engine: accents dropped, letters
// upper-cased, the engine's dot removed and spaces turned into underscores. The mail then quotes
// the address under which the service holds that file.
TEST_F(SendRecords, UploadsTheFileAndMailsItsAddress) {
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::Sent);
  ASSERT_EQ(service.Uploads().size(), 1u);
  EXPECT_EQ(service.Uploads()[0].first, "SKODA_OCTAVIA_COMBI_19_TDI.cgarv");
  TDeserializedData sent = Uploaded(0);
  ASSERT_EQ(sent.Contacts.size(), 1u);
  ASSERT_EQ(sent.Vehicles.size(), 1u);
  ASSERT_EQ(sent.Records.size(), 1u);
  EXPECT_EQ(sent.Records[0].Name, "rec1");
  EXPECT_EQ(sent.Records[0].record.db.globalId, records[1].db.globalId);

  auto mails = service.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "jan@example.cz");
  EXPECT_EQ(mails[0].subject, "Servisní záznam vozidla");
  const std::string address = service.BaseUrl() + "files/1/SKODA_OCTAVIA_COMBI_19_TDI.cgarv";
  // rfind(..., 0) == 0 checks that the body starts with the greeting and the vehicle line (make,
  // model, subtype, then the tag).
  EXPECT_EQ(mails[0].body.rfind("Dobrý den,\r\n\r\nzasílám Vám servisní záznam(y) Vašeho vozu.\r\n\r\n"
                                "Vůz: Škoda Octavia Combi, 1B2 3456\r\n\r\n",
                                0),
            0u)
      << mails[0].body;
  EXPECT_NE(mails[0].body.find(":\r\n" + address + "\r\n\r\n"), std::string::npos);
  EXPECT_NE(mails[0].body.find("odkazu:\r\nhttps://garvel.example/stahnout/\r\n\r\nS pozdravem,\r\njá\r\n" +
                               EmailSignature()),
            std::string::npos);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Záznam byl odeslán na adresu jan@example.cz."});
}

// With the owner left out, no contact travels, but the vehicle still carries a hash of the owner's
// surname, upper-cased and with accents dropped.
TEST_F(SendRecords, OwnerLeftOutWhenNotChosen) {
  EXPECT_EQ(SendRecordToOwner(view, false, true, web, config), TSendRecordResult::Sent);
  EXPECT_TRUE(Uploaded(0).Contacts.empty());
  EXPECT_EQ(Uploaded(0).Vehicles.at(0).OwnerHash, IdentityHash("REHOR"));
}

TEST_F(SendRecords, FailuresAreToldAndNothingMoreIsSent) {
  // Script queues one outcome per request in order, so here the first request, the upload, answers
  // with an error and the mail is never tried.
  service.Script({TFailure::ErrorAnswer});
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::UploadFailed);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Nahrávání souboru na server selhalo."});
  EXPECT_TRUE(service.Mails().empty());

  // After a good upload, a failed mail is not kept quiet.
  notifier.shown.clear();
  // The upload succeeds and the mail request fails, giving MailFailed rather than Sent.
  service.Script({TFailure::None, TFailure::ErrorAnswer});
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::MailFailed);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Odeslání se nezdařilo"});

  // Without the XML library there is no file to send.
  notifier.shown.clear();
  // Counting requests first shows that a missing library stops things before any request is made.
  size_t requests = service.Requests().size();
  {
    // Inside this block the XML library cannot be loaded; both calls report it, which is why
    // exactly two notices are expected below.
    TMissingLibrariesForTests missing({"libxml2.so.2"});
    EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::UploadFailed);
    std::string document = "old";
    EXPECT_FALSE(BuildRecordsDocument(view, true, true, true, document));
  }
  ASSERT_EQ(notifier.Texts().size(), 2u);
  for (const std::string& text : notifier.Texts())
    EXPECT_EQ(text.rfind("Datový soubor nelze vytvořit: knihovnu libxml2 nelze načíst: libxml2.so.2", 0), 0u) << text;
  EXPECT_EQ(service.Requests().size(), requests);

  // No address or no selected row: nothing leaves.
  requests = service.Requests().size();
  // An empty owner address and no selected row (-1) each give NothingToSend without a request; the
  // address is restored between the two checks so that each case is tested alone.
  owner.email.clear();
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::NothingToSend);
  owner.email = "jan@example.cz";
  view.selected = -1;
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::NothingToSend);
  EXPECT_EQ(service.Requests().size(), requests);
}

TEST_F(SendRecords, RecordNotYetStoredIsRefusedAndNothingLeaves) {
  // A record added in the window but not saved: no ID, no global ID.
  Tzaznam fresh;
  InitRecord(fresh, 1, kKindDone);
  fresh.db.date = EncodeDate(2026, 3, 20);
  records.push_back(fresh);
  // The unsaved record is appended and made the selected third row.
  view.rowOrder = {0, 1, 2};
  view.selected = 2;
  EXPECT_EQ(SendRecordToOwner(view, true, true, web, config), TSendRecordResult::NotSaved);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kRecordNotSaved});
  EXPECT_TRUE(service.Requests().empty());
}

// The default URL counts as not configured, and so does one of blanks only; any other non-blank
// address counts.
TEST(SendRecordsWithoutServer, WebServiceConfiguredOnlyWithAnAddressOfItsOwn) {
  TConfig config;
  LoadDefaults(config);
  EXPECT_FALSE(WebServiceConfigured(config));  // the preset names no server of ours
  config.webserviceurl = "  ";
  EXPECT_FALSE(WebServiceConfigured(config));
  config.webserviceurl = "http://127.0.0.1:8080/";
  EXPECT_TRUE(WebServiceConfigured(config));
}

// The attachment text replaces the %URL placeholder and drops the download wording. Where the
// placeholder sits inside a sentence, it is replaced by "(v příloze)" and the rest of the sentence
// is kept.
TEST(SendRecordsWithoutServer, MailTextSpeaksOfTheAttachmentNotOfALink) {
  TConfig config;
  LoadDefaults(config);
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1B2 3456";
  v.manufacturer = "Škoda";
  v.model = "Octavia";
  v.subtype = "Combi";
  const std::string text = AttachedRecordsMailText(config.sendRecordsBody, v);
  EXPECT_EQ(text.find("%URL"), std::string::npos);
  EXPECT_EQ(text.find("stáhnout"), std::string::npos);
  EXPECT_EQ(text.rfind("Dobrý den,\r\n\r\nzasílám Vám servisní záznam(y) Vašeho vozu.\r\n\r\nVůz: Škoda Octavia Combi, 1B2 3456\r\n\r\n"
                       "Záznam(y) naleznete v přiloženém datovém souboru; jeho otevřením je uložíte do programu servisní "
                       "knížky Garvel.\r\n\r\nPokud program nemáte",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("odkazu:\r\nhttps://garvel.example/stahnout/\r\n\r\nS pozdravem,\r\njá"), std::string::npos);
  // A template whose address stands inside a sentence keeps the sentence.
  EXPECT_EQ(AttachedRecordsMailText("Soubor %URL posílám.", v), "Soubor (v příloze) posílám.");
}

// The second argument chooses all records instead of the selected one, and the third includes the
// owner. So "one" holds one record plus the owner's contact, and "all" holds both records in list
// order with no contact. Neither call touches the server or the notifier.
TEST_F(SendRecords, SavedFileHoldsTheSelectedOrEveryRecord) {
  const std::string one = files.dir / "one.cgarv", all = files.dir / "all.cgarv";
  ASSERT_TRUE(SaveRecordsFile(view, false, true, true, one));
  ASSERT_TRUE(SaveRecordsFile(view, true, false, true, all));
  auto read = [](const std::string& path) {
    return ReadExchangeDocument(C_XMLDocument::FromText(ReadFileBytes(path)).GetRoot());
  };
  TDeserializedData a = read(one), b = read(all);
  ASSERT_EQ(a.Records.size(), 1u);
  EXPECT_EQ(a.Records[0].record.db.globalId, records[1].db.globalId);
  EXPECT_EQ(a.Contacts.size(), 1u);
  ASSERT_EQ(b.Records.size(), 2u);
  EXPECT_EQ(b.Records[0].record.db.globalId, records[0].db.globalId);  // in list order
  EXPECT_TRUE(b.Contacts.empty());
  EXPECT_EQ(b.Vehicles.size(), 1u);
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_TRUE(service.Requests().empty());  // no server involved

  // An unsaved record anywhere among all: refused, and the file there stays.
  records[0].db.ID = -1;
  records[0].db.globalId.clear();
  const std::string before = ReadFileBytes(all);
  EXPECT_FALSE(SaveRecordsFile(view, true, true, true, all));
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kRecordNotSaved});
  EXPECT_EQ(ReadFileBytes(all), before);
  // An unwritable place is told, not passed over.
  notifier.shown.clear();
  // A path in a folder that does not exist fails with exactly one notice captioned "Chyba".
  EXPECT_FALSE(SaveRecordsFile(view, false, true, true, files.dir / "no-such-folder/x.cgarv"));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
}

// The file goes into the "odeslane" folder under the data folder, named as for the upload, and the
// body is the attachment text made from the configured template.
TEST_F(SendRecords, AttachmentGoesToTheMailProgramWithTheTemplateText) {
  EXPECT_EQ(MailRecordAsAttachment(view, true, true, config), TSendRecordResult::Sent);
  ASSERT_EQ(desktop.mails.size(), 1u);
  const TRecordingDesktop::TMail mail = desktop.mails[0];
  EXPECT_EQ(mail.address, "jan@example.cz");
  EXPECT_EQ(mail.subject, "Servisní záznam vozidla");
  EXPECT_EQ(mail.body, AttachedRecordsMailText(config.sendRecordsBody, vehicle));
  EXPECT_EQ(mail.attachment, files.dir / "odeslane/SKODA_OCTAVIA_COMBI_19_TDI.cgarv");
  TDeserializedData sent = ReadExchangeDocument(C_XMLDocument::FromText(ReadFileBytes(mail.attachment)).GetRoot());
  ASSERT_EQ(sent.Records.size(), 1u);
  EXPECT_EQ(sent.Records[0].record.db.globalId, records[1].db.globalId);
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_TRUE(service.Requests().empty());

  // No mail program: the user learns where the file is; never "sent".
  desktop.accept = false;
  EXPECT_EQ(MailRecordAsAttachment(view, true, true, config), TSendRecordResult::MailFailed);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_NE(notifier.shown[0].text.find(mail.attachment), std::string::npos);
  // A record not yet stored never leaves.
  desktop.accept = true;
  records[1].db.ID = -1;
  records[1].db.globalId.clear();
  EXPECT_EQ(MailRecordAsAttachment(view, true, true, config), TSendRecordResult::NotSaved);
  EXPECT_EQ(desktop.mails.size(), 2u);
}
