/*
 * Tests turning a built HTML document into a PDF, and the program runner the conversion relies on.
 * The unit tests check that the %PDF_SCALE% block becomes the zoom argument, and that arguments
 * are passed as a vector, so paths full of shell syntax arrive unchanged. The fixture tests use
 * the recording converter, notifier and desktop from TDocumentTest to check two things: an old PDF
 * is replaced only by real PDF output, and showing a document prefers its PDF. The last two tests
 * switch to the real runner with SetProgramRunner(nullptr). They skip when wkhtmltopdf or the
 * poppler tools are absent, and read the result back with pdftotext, pdfinfo and pdfimages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "documents/DocumentBuilder.h"
#include "documents/DocumentPictures.h"
#include "documents/PdfConversion.h"
#include "storage/FileSystemSetup.h"
#include "storage/NumberText.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ProgramOutput.h"

namespace {

namespace sfs = std::filesystem;

using TPdfTest = TDocumentTest;

// Each case wraps a value in the %PDF_SCALE% parameter block and checks the formatted zoom. "1.5"
// gives "1.50". Text, a comma decimal, a leading "&" and a missing block all fall back to 2.00.
// "0" is raised to 0.01 and "1000" is lowered to 100.00.
TEST(PdfConversion, ScaleAndArguments) {
  struct TCase {
    const char* block;
    const char* zoom;
  };
  const TCase cases[] = {{"1.5", "1.50"}, {"x", "2.00"}, {"1,5", "2.00"}, {"0", "0.01"}, {"1000", "100.00"},
                         {"&bad", "2.00"}, {nullptr, "2.00"}};
  for (const TCase& c : cases) {
    // A null block stands for a document with no scale parameter at all, so the whole text is
    // empty.
    std::string doc = c.block ? "<!--PARAM_BEGIN(%PDF_SCALE%)-->" + std::string(c.block) + "<!--PARAM_END-->" : "";
    EXPECT_EQ(ScaleArgument(PdfScale(doc)), c.zoom) << (c.block ? c.block : "none");
  }
  // The source path holds spaces, quotes, command substitution, backticks and even the %DST%
  // placeholder. It must come out as one untouched element, so placeholders are not substituted
  // again inside substituted values.
  const std::string weird = "/tmp/a b/\"q\" $(touch x) `id` %DST%.html";
  // The arguments are the user's template, the source, the destination, the scale and the picture
  // folders to allow.
  std::vector<std::string> args =
      ConverterArguments("-s A4 --zoom %SCALE% %SRC% %DST%", weird, "/out/x.pdf", 1.5, {"/pics/"});
  // Fixed options come first: no JavaScript, the encoding and the four margins. Next comes one
  // --allow per picture folder. Last is the template split at spaces, with %SCALE% written to two
  // decimals and %SRC% and %DST% each as one element.
  const std::vector<std::string> expected = {"--disable-javascript", "--encoding", "windows-1250", "-T", "10mm", "-B",
                                             "10mm", "-L", "12mm", "-R", "12mm", "--allow", "/pics/", "-s", "A4",
                                             "--zoom", "1.50", weird, "/out/x.pdf"};
  EXPECT_EQ(args, expected);
}

// The converter writes under a hidden name beside the target. The old PDF is replaced only after
// that output checks out; every failure keeps the old file and shows exactly one error.
TEST_F(TPdfTest, ConversionReplacesThePdfOnlyWithAPdf) {
  WriteData("invoice/1.html", "<p>x</p><!--PARAM_BEGIN(%PDF_SCALE%)-->1.5<!--PARAM_END-->");
  WriteFileBytes(Dir() + "invoice/1.PDF", "%PDF old");
  // VirtualFile takes backslash-separated names; the assertions show them resolved under Dir()
  // with forward slashes.
  ASSERT_TRUE(ConvertToPdf(VirtualFile("invoice\\1.PDF"), VirtualFile("invoice\\1.html")));
  ASSERT_EQ(converter.runs.size(), 1u);
  const std::vector<std::string>& args = converter.runs[0].arguments;
  EXPECT_EQ(converter.runs[0].program, "wkhtmltopdf");  // no converter of our own: the one on PATH
  EXPECT_EQ(args[args.size() - 2], Dir() + "invoice/1.html");
  EXPECT_EQ(args[args.size() - 3], "1.50");
  // rfind(prefix, 0) == 0 is a starts-with test. The output name is a dot, the target name, then a
  // further suffix, in the same folder.
  EXPECT_EQ(args.back().rfind(Dir() + "invoice/.1.PDF.", 0), 0u);  // written under a hidden name
  // After success the target holds exactly the bytes the recording converter wrote.
  EXPECT_EQ(ReadFileBytes(Dir() + "invoice/1.PDF"), converter.writes);
  // The hidden output file no longer exists once it has replaced the target.
  EXPECT_FALSE(PathExists(args.back()));

  struct TCase {
    const char* what;
    bool start;
    std::string writes;
  };
  // The three failures: output that does not begin as a PDF, empty output, and a converter that
  // cannot be started.
  const TCase failures[] = {{"not a PDF", true, "<html>"}, {"empty", true, ""}, {"not started", false, ""}};
  for (const TCase& c : failures) {
    // The old PDF is restored every round, so each case shows independently that it survives.
    WriteFileBytes(Dir() + "invoice/1.PDF", "%PDF old");
    notifier.shown.clear();
    converter.start = c.start;
    converter.writes = c.writes;
    EXPECT_FALSE(ConvertToPdf(VirtualFile("invoice\\1.PDF"), VirtualFile("invoice\\1.html"))) << c.what;
    EXPECT_EQ(ReadFileBytes(Dir() + "invoice/1.PDF"), "%PDF old") << c.what;
    ASSERT_EQ(notifier.shown.size(), 1u) << c.what;
    EXPECT_EQ(notifier.shown[0].caption, "Chyba");
  }
  // After the loop, shown[0] belongs to the last case, the converter that did not start; the
  // message names the program.
  EXPECT_EQ(notifier.shown[0].text, "Chyba při spouštění externího programu! (wkhtmltopdf)");

  // A converter of our own among the data wins.
  WriteFileBytes(Dir() + "utility/wkhtmltopdf/wkhtmltopdf", "#!/bin/sh\n");
  // The file is made executable before it is expected to be chosen over the one on PATH.
  chmod((Dir() + "utility/wkhtmltopdf/wkhtmltopdf").c_str(), 0755);
  EXPECT_EQ(ConverterProgram(), Dir() + "utility/wkhtmltopdf/wkhtmltopdf");
}

// With only the HTML present, ShowDocument opens the HTML. Once a .PDF with the same base name
// exists, it opens that instead.
TEST_F(TPdfTest, ShowDocumentPrefersThePdf) {
  WriteData("invoice/5.html", "x");
  EXPECT_TRUE(ShowDocument(VirtualFile("invoice\\5.html")));
  WriteFileBytes(Dir() + "invoice/5.PDF", "%PDF");
  EXPECT_TRUE(ShowDocument(VirtualFile("invoice\\5.html")));
  EXPECT_EQ(desktop.documents, (std::vector<std::string>{Dir() + "invoice/5.html", Dir() + "invoice/5.PDF"}));

  // A missing HTML fails and names the full real path in the message.
  EXPECT_FALSE(ShowDocument(VirtualFile("invoice\\6.html")));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Soubor \"" + Dir() + "invoice/6.html\" neexistuje");
  // When the desktop refuses to open the file, the error names the PDF it tried.
  desktop.accept = false;
  EXPECT_FALSE(ShowDocument(VirtualFile("invoice\\5.html")));
  EXPECT_EQ(notifier.shown.back().text, "Chyba při spouštění externího programu! (" + Dir() + "invoice/5.PDF)");
}

// Capture runs /bin/echo directly, so $(x), backticks and quotes are printed literally rather than
// expanded.
TEST(ProgramRunner, ArgumentVectorAndOutput) {
  EXPECT_EQ(Capture("/bin/echo", {"a b", "$(x)", "`y`", "\"z\""}), "a b $(x) `y` \"z\"\n");
  TSpawnedProgram missing;
  EXPECT_FALSE(missing.Start("/no/such/program", {}, ""));
  TSpawnedProgram failing;
  ASSERT_TRUE(failing.Start("/bin/sh", {"-c", "echo oops >&2; exit 3"}, "/"));
  failing.Wait();
  EXPECT_EQ(failing.Result().exitCode, 3);
  // Text the program wrote to its error output is collected in Result().output.
  EXPECT_EQ(failing.Result().output, "oops\n");
  TSpawnedProgram sleeping;
  ASSERT_TRUE(sleeping.Start("sleep", {"30"}, ""));
  // While a 30-second sleep is still running, Poll reports that it has not finished; Terminate
  // then ends it with a nonzero exit code.
  EXPECT_FALSE(sleeping.Poll());
  sleeping.Terminate();
  EXPECT_FALSE(sleeping.Running());
  EXPECT_FALSE(sleeping.Result().exitCode == 0);
}

// One real conversion of the shipped invoice, read back as text and images.
TEST_F(TPdfTest, RealConversionOfTheShippedInvoice) {
  if (!HaveProgram("wkhtmltopdf", "--version") || !HaveProgram("pdftotext", "-v")) GTEST_SKIP() << "wkhtmltopdf or poppler missing";
  // Null drops the recording converter, so the real wkhtmltopdf runs.
  SetProgramRunner(nullptr);
  InstallShippedData();
  // Folder names a shell would act on must reach the converter as they are.
  const std::string pictures = Dir() + "obrázky $(touch pwned) `id` \"q\"/";
  sfs::create_directories(pictures);
  sfs::copy(sfs::path(GARVEL_SOURCE_DATA_DIR) / "images" / "testlogo.jpg", pictures + "logo.jpg");
  Config().bgprint = pictures + "logo.jpg";
  // The signature picture does not exist, so the conversion must still succeed without it.
  Config().bgsignature = pictures + "chybí.jpg";  // missing: the blank picture stands in

  Tautomobil vehicle;
  InitVehicle(vehicle);
  vehicle.manufacturer = "Škoda";
  vehicle.model = "Octavia";
  vehicle.tag = "1A2 3456";
  TContactRecord customer;
  InitContact(customer);
  customer.surname = "Dvořák";
  customer.firstName = "Jiří";
  // The items add up to 300 + 1000 + 180.40 = 1480.40. At 21 % that is 1791.28, rounded to
  // 1791,00; the base 1480,17 and tax 310,83 are 1791 split back by 1.21.
  Tzaznam record = RecordWithItems({Item(kItemActivity, 200, 1.5, "Výměna brzdových destiček"),
                                    Item(kItemMaterial, 250, 4, "Kotouč"), Item(kItemMaterial, 180.40, 1, "Čistič")});
  TDocumentInfo info;
  LoadDocumentInfo(info, "");
  info.DocumentNumber = "20260001";
  AddParameter(info.Parameters, "%INVOICE_TYPE%", "Faktura – daňový doklad č.", pfUnmarked);
  sfs::create_directories(Dir() + "invoice");
  TTemplateSet t = InvoiceTemplates();
  ASSERT_TRUE(BuildDocument(t.page, t.labourRow, t.materialRow, record, customer, vehicle, info,
                            VirtualFile("invoice\\20260001.html"), t.footer, t.header));
  // The message streams shown[0] only on failure, which is exactly when the list is not empty.
  EXPECT_TRUE(notifier.shown.empty()) << notifier.shown[0].text;
  const std::string pdf = Dir() + "invoice/20260001.PDF";
  ASSERT_TRUE(PathExists(pdf));
  std::string text = Capture("pdftotext", {"-layout", pdf, "-"});
  // The amount written out in words is matched only as a substring of the full wording.
  for (const char* expected : {"Faktura – daňový doklad č.", "20260001", "Autoservis Novák", "Dvořák, Jiří",
                               "Výměna brzdových destiček", "Kotouč", "Čistič", "1480,17", "310,83", "1791,00 Kč",
                               "jedentisícsedmsetdevadesát"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // No %SUP_ placeholder may survive into the PDF text.
  EXPECT_EQ(text.find("%SUP_"), std::string::npos);
  EXPECT_FALSE(PathExists(Dir() + "pwned"));
  if (HaveProgram("pdfimages", "-v")) {
    std::string images = Capture("pdfimages", {"-list", pdf});
    // pdfimages -list prints each image's width and height as columns; 320 × 90 is the logo's
    // size.
    EXPECT_NE(images.find(" 320    90 "), std::string::npos) << images;  // the logo, not a broken-image icon
  }
}

// As many items as a template takes per page fill exactly one sheet each,
// and the totals, signatures and footer are never split from each other or
// left alone on a sheet: every shipped set at one page full, one item more,
// and the case with the most header (a bank transfer with an order number).
TEST_F(TPdfTest, EachItemPageIsOneSheetAndTheClosingStaysWhole) {
  // This test needs pdfinfo to count sheets as well as the converter.
  if (!HaveProgram("wkhtmltopdf", "--version") || !HaveProgram("pdfinfo", "-v")) GTEST_SKIP() << "wkhtmltopdf or poppler missing";
  SetProgramRunner(nullptr);
  InstallShippedData();
  Tautomobil vehicle;
  InitVehicle(vehicle);
  vehicle.manufacturer = "Škoda";
  vehicle.model = "Octavia";
  vehicle.tag = "1B2 3456";
  vehicle.vin = "TMBJJ7NE0F0123456";
  TContactRecord customer;
  InitContact(customer);
  customer.surname = "Veselý";
  customer.firstName = "Petr";
  customer.company = "Stavby Veselý s.r.o.";
  customer.street = "Krátká 5";
  customer.city = "Brno";
  struct TSet {
    const char* name;
    TTemplateSet templates;
    const char* closing;  // the last text of the closing block
  };
  const TSet sets[] = {{"invoice", InvoiceTemplates(), "podpis odběratele"},
                       {"contract", ContractTemplates(), "podpis zákazníka"},
                       {"receipt", ReceiptTemplates(), "zaplatil"}};
  sfs::create_directories(Dir() + "out");
  for (const TSet& set : sets) {
    // The page capacity comes from the template's own %MAX_ITEMS_PER_PAGE%. The default "0" makes
    // a missing parameter fail the ASSERT_GT below.
    const int perPage = static_cast<int>(ParseInteger(
        GetParameterValue(ReadTemplateParameters(ReadData("templates/" + std::string(set.name) + ".html")),
                          "%MAX_ITEMS_PER_PAGE%", "0", false),
        0));
    ASSERT_GT(perPage, 0) << set.name;
    // One exactly full page, then one item more that forces a second item page.
    for (int items : {perPage, perPage + 1}) {
      SCOPED_TRACE(std::string(set.name) + " " + std::to_string(items));
      TActRecordList list;
      for (int i = 0; i < items; ++i)
        list.push_back(Item(i % 2 ? kItemMaterial : kItemActivity, 1250, 1, i % 2 ? "Olej 5W-30" : "Seřízení"));
      Tzaznam record = RecordWithItems(list);
      TDocumentInfo info;
      LoadDocumentInfo(info, "");
      info.DocumentNumber = "20260018";
      info.PaymentMethod = pmTransfer;
      info.BankName = "Komerční banka";
      info.AccountNumber = "123456789/0100";
      info.Iban = "CZ6501000000000123456789";
      info.TransactionId = "20260018";
      AddParameter(info.Parameters, "%INVOICE_TYPE%", "Faktura – daňový doklad č.", pfUnmarked);
      AddParameter(info.Parameters, "%ORDER_NUMBER%", "OBJ-77", 0);
      // The raw, unmarked "visible" classes switch on the order number and vehicle blocks, giving
      // the tallest header.
      AddParameter(info.Parameters, "%ORDER_CLASS%", "visible", pfRaw | pfUnmarked);
      AddParameter(info.Parameters, "%VEHICLE_CLASS%", "visible", pfRaw | pfUnmarked);
      const TBuiltDocument doc = BuildDocumentText(set.templates, record, customer, vehicle, info);
      const std::string html = "out\\" + std::string(set.name) + std::to_string(items) + ".html";
      ASSERT_TRUE(WriteDocument(doc, VirtualFile(html)));
      // WriteDocument leaves the PDF beside the HTML with the extension ".PDF".
      const std::string pdf = ChangeFileExt(VirtualFile(html).RealPath(), ".PDF");
      const std::string pages = Capture("pdfinfo", {pdf});
      // The number of sheets in pdfinfo's padded "Pages:" line must equal doc.pages, the count of
      // item pages.
      EXPECT_NE(pages.find("Pages:           " + std::to_string(doc.pages) + "\n"), std::string::npos)
          << doc.pages << " item pages\n" << pages;
      // The whole closing on the last sheet, after the last item.
      const std::string last = Capture("pdftotext", {"-f", std::to_string(doc.pages), "-l", std::to_string(doc.pages),
                                                     "-layout", pdf, "-"});
      EXPECT_NE(last.find(set.closing), std::string::npos) << last;
      // rfind gives the last item row on the sheet, which must come before the closing text.
      const size_t lastItem = last.rfind("1250,00 Kč");  // the unit price of every row
      ASSERT_NE(lastItem, std::string::npos) << last;
      EXPECT_LT(lastItem, last.find(set.closing));
    }
  }
}

}  // namespace
