// The QR payment code in a built document: present exactly when a banking
// app could use it, and in a real PDF it reads back as the text we meant.
#include <gtest/gtest.h>

#include <filesystem>

#include "documents/DocumentBuilder.h"
#include "documents/DocumentIssue.h"
#include "documents/ProgramRunner.h"
#include "documents/QrCode.h"
#include "storage/FileSystemSetup.h"
#include "storage/SharedLibrary.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ProgramOutput.h"

namespace {

namespace sfs = std::filesystem;

class TQrDocumentTest : public TDocumentTest {
 protected:
  void SetUp() override {
    TDocumentTest::SetUp();
    InstallShippedData();
    InitVehicle(vehicle);
    vehicle.tag = "1A2 3456";
    InitContact(customer);
    customer.surname = "Dvořák";
    record = RecordWithItems({Item(kItemActivity, 200, 1.5, "Výměna brzdových destiček"),
                              Item(kItemMaterial, 250, 4, "Kotouč"), Item(kItemMaterial, 180.40, 1, "Čistič")});
    LoadDocumentInfo(info, "");
    info.DocumentNumber = "20260001";
    info.PaymentMethod = pmTransfer;
    info.Iban = "CZ65 0800 0000 1920 0014 5399";
    info.TransactionId = "20260001";
    info.PayDate = EncodeDate(2026, 3, 19);
    AddParameter(info.Parameters, "%INVOICE_TYPE%", "Faktura – daňový doklad č.", pfUnmarked);
  }
  Tautomobil vehicle;
  TContactRecord customer;
  Tzaznam record;
  TDocumentInfo info;
};

TEST_F(TQrDocumentTest, CodeOnlyWhereABankCanUseIt) {
  struct Case {
    const char* what;
    void (*change)(TDocumentInfo&);
    bool code;
  } cases[] = {
      {"bank transfer", [](TDocumentInfo&) {}, true},
      {"cash", [](TDocumentInfo& i) { i.PaymentMethod = pmCash; }, false},
      {"card", [](TDocumentInfo& i) { i.PaymentMethod = pmCard; }, false},
      {"mistyped IBAN", [](TDocumentInfo& i) { i.Iban = "CZ65 0800 0000 1920 0014 5398"; }, false},
      {"no IBAN", [](TDocumentInfo& i) { i.Iban.clear(); }, false},
      {"setting off", [](TDocumentInfo&) { Config().qrpayment = false; }, false},
  };
  for (const Case& c : cases) {
    Config().qrpayment = true;
    TDocumentInfo changed = info;
    c.change(changed);
    const TBuiltDocument doc = BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, changed);
    EXPECT_EQ(doc.text.find("<svg") != std::string::npos, c.code) << c.what;
    EXPECT_EQ(doc.text.find("class=\"qr visible\"") != std::string::npos, c.code) << c.what;
    EXPECT_EQ(doc.text.find("class=\"qr hidden\"") != std::string::npos, !c.code) << c.what;
    EXPECT_EQ(doc.text.find("%QR_PAYMENT"), std::string::npos) << c.what;
  }
  Config().currency = "Sk";
  EXPECT_EQ(PaymentQrText(info, 100), "") << "a currency without an ISO code";
}

// The code is made for the total to pay of the whole document: with two items
// a page, the first page (which carries it) does not know that total alone.
TEST_F(TQrDocumentTest, AmountIsTheTotalOfTheLastPage) {
  info.MaxItemsPerPage = 2;
  const TBuiltDocument doc = BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, info);
  ASSERT_EQ(doc.pages, 2);
  EXPECT_DOUBLE_EQ(doc.total, 1791.0);
  EXPECT_EQ(PaymentQrText(info, doc.total),
            "SPD*1.0*ACC:CZ6508000000192000145399*AM:1791.00*CC:CZK*X-VS:20260001*DT:20260319"
            "*MSG:Faktura 20260001*RN:Autoservis Novák");
  TQrSymbol symbol;
  ASSERT_TRUE(EncodeQrSymbol(PaymentQrText(info, doc.total), symbol));
  const std::string svg = QrSvg(symbol);
  EXPECT_NE(doc.text.find(svg), std::string::npos);
  EXPECT_EQ(doc.text.find(svg), doc.text.rfind(svg)) << "on the first page only";
}

TEST(QrCode, SymbolAndDrawing) {
  TQrSymbol symbol;
  EXPECT_FALSE(EncodeQrSymbol("", symbol));
  ASSERT_TRUE(EncodeQrSymbol("SPD*1.0*ACC:CZ6508000000192000145399*CC:CZK", symbol));
  ASSERT_GE(symbol.width, 21);
  EXPECT_EQ(symbol.dark.size(), static_cast<size_t>(symbol.width * symbol.width));
  // The finder pattern's corner modules are dark, the separator beside it light.
  EXPECT_TRUE(symbol.Dark(0, 0));
  EXPECT_TRUE(symbol.Dark(symbol.width - 1, 0));
  EXPECT_FALSE(symbol.Dark(7, 0));
  const std::string side = std::to_string(symbol.width + 8);
  EXPECT_NE(QrSvg(symbol).find("viewBox=\"0 0 " + side + " " + side + "\""), std::string::npos);
  EXPECT_NE(QrSvg(symbol).find("M4 4h7v1h-7z"), std::string::npos);  // the top row of the first finder
  EXPECT_FALSE(EncodeQrSymbol(std::string(3000, 'x'), symbol)) << "beyond version 40 at level M";
  EXPECT_EQ(symbol.width, 0);
}

// Without libqrencode a document is still made, whole but for its payment
// code; the user is told why when it is stored. A document that asks for no
// code says nothing.
TEST_F(TQrDocumentTest, WithoutTheLibraryTheStoredDocumentSaysItHasNoCode) {
  Config().qrpayment = true;
  TMissingLibrariesForTests missing({"libqrencode.so.4"});
  TQrSymbol symbol;
  std::string why;
  EXPECT_FALSE(EncodeQrSymbol("SPD*1.0*ACC:CZ6508000000192000145399*CC:CZK", symbol, &why));
  EXPECT_EQ(why.rfind("knihovnu libqrencode nelze načíst: ", 0), 0u) << why;

  const TBuiltDocument doc = BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, info);
  EXPECT_EQ(doc.text.find("<svg"), std::string::npos);
  EXPECT_NE(doc.text.find("class=\"qr hidden\""), std::string::npos);
  EXPECT_NE(doc.text.find("Výměna brzdových destiček"), std::string::npos);
  EXPECT_EQ(doc.missingQr, why);
  sfs::create_directories(Dir() + "invoice");
  ASSERT_TRUE(BuildStoredDocument(InvoiceTemplates(), info, vehicle, customer, record, VirtualFile("invoice\\1.html")));
  ASSERT_EQ(notifier.Texts().size(), 1u);
  EXPECT_EQ(notifier.shown[0].icon, TMsgIcon::Warning);
  EXPECT_NE(notifier.Texts()[0].find("byl uložen bez QR platby: knihovnu libqrencode nelze načíst: "),
            std::string::npos)
      << notifier.Texts()[0];

  TDocumentInfo cash = info;
  cash.PaymentMethod = pmCash;
  EXPECT_EQ(BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, cash).missingQr, "");
  ASSERT_TRUE(BuildStoredDocument(InvoiceTemplates(), cash, vehicle, customer, record, VirtualFile("invoice\\2.html")));
  EXPECT_EQ(notifier.Texts().size(), 1u);
}

// The whole way: the shipped invoice made into a PDF by the real converter,
// the page drawn as a picture and the code read by a scanner.
TEST_F(TQrDocumentTest, CodeReadFromTheRealPdf) {
  if (!HaveProgram("wkhtmltopdf", "--version") || !HaveProgram("pdftoppm", "-v") || !HaveProgram("zbarimg", "--version"))
    GTEST_SKIP() << "wkhtmltopdf, poppler or zbar missing";
  SetProgramRunner(nullptr);
  Config().name = "Žluťoučký autoservis *Novák* s.r.o.";
  info.DocumentNumber = "2026/0042";
  sfs::create_directories(Dir() + "invoice");
  TTemplateSet t = InvoiceTemplates();
  ASSERT_TRUE(BuildDocument(t.page, t.labourRow, t.materialRow, record, customer, vehicle, info,
                            VirtualFile("invoice\\2026%2F0042.html"), t.footer, t.header));
  const std::string pdf = Dir() + "invoice/2026%2F0042.PDF";
  ASSERT_TRUE(PathExists(pdf));
  Capture("pdftoppm", {"-r", "200", "-f", "1", "-l", "1", "-png", pdf, Dir() + "page"});
  ASSERT_TRUE(PathExists(Dir() + "page-1.png"));
  const std::string read = Capture("zbarimg", {"-q", "--raw", "-Sbinary", Dir() + "page-1.png"});
  const std::string meant = PaymentQrText(info, 1791.0);
  EXPECT_EQ(meant,
            "SPD*1.0*ACC:CZ6508000000192000145399*AM:1791.00*CC:CZK*X-VS:20260001*DT:20260319"
            "*MSG:Faktura 2026/0042*RN:Žluťoučký autoservis Novák s.r.o.");
  // Only the decoded text, without what the scanner says on its error output.
  const size_t start = read.find("SPD*");
  ASSERT_NE(start, std::string::npos) << read;
  EXPECT_EQ(read.substr(start, read.find_last_not_of('\n') + 1 - start), meant);
}

}  // namespace
