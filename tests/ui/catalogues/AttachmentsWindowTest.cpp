/*
 * Tests the attachments window TfAttachments on stores over the virtual file system. The fixture
 * adds one contact with a photo and its CP1250 description file, and gives the window services
 * whose prompts take answers from the answers queue and record each caption and starting value in
 * questions. The tests then run window commands and check the tree, the detail texts, the files on
 * disk and what the desktop and notifier members received. Further tests cover the contact
 * detail's attachments button, the row heights of the attach-mode dialog and the width of text
 * prompts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <deque>
#include <filesystem>

#include "catalogues/AttachmentNames.h"
#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/catalogues/AttachFileModeForm.h"
#include "ui/catalogues/AttachmentsForm.h"
#include "ui/catalogues/ContactDetail.h"

namespace {

namespace fsys = std::filesystem;

class AttachmentsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    TContactRecord c;
    InitContact(c);
    c.surname = "Novák";
    ASSERT_TRUE(AddContact(*stores.customers, c));
    // The first contact gets ID 1 (the tree shows "Novák (ID#1)"), so this is attach\CON00001. The
    // folder created on the next line with forward slashes is the same one that Real(contact)
    // resolves.
    contact = "attach\\CON0000" + std::to_string(c.ID);
    fsys::create_directories(fs.dir / "attach/CON0000" + std::to_string(c.ID));
    // 1229 bytes is 1229 / 1024 ≈ 1.2 KiB, which the window shows as "1,2 kB".
    WriteFileBytes(Real(contact + "\\foto.jpg"), std::string(1229, 'x'));
    WriteFileBytes(Real(contact + "\\foto.jpg.desc.txt"), Utf8ToCp1250("Přední část"));
    WriteFileBytes(fs.dir / "outside.pdf", "PDF");

    TAttachmentsServices s;
    s.place = AttachmentPlaceOf(GetVirtualFS(), "attach\\");
    s.owners = TAttachmentOwners{stores.cars.get(), stores.customers.get(), CatalogueOf(stores)};
    // Records "caption|starting value". An empty queue answers as a cancel (false); otherwise the
    // front answer is used and removed.
    s.askText = [this](const std::string& caption, const std::string&, std::string& value) {
      questions.push_back(caption + "|" + value);
      if (answers.empty()) return false;
      value = answers.front();
      answers.pop_front();
      return true;
    };
    // askFiles returns whatever the test put in files; askFolder always returns an empty path;
    // askMode always accepts and gives the fixture's mode.
    s.askFiles = [this] { return files; };
    s.askFolder = [] { return std::string(); };
    s.askMode = [this](TAttachMode& m) {
      m = mode;
      return true;
    };
    // An empty edited leaves the text unchanged.
    s.editText = [this](const std::string& title, const std::string& text) {
      questions.push_back(title + "|" + text);
      return edited.empty() ? text : edited;
    };
    // Always proposes "Návrh", recorded as "title|address" so the tests can check which address it
    // was asked about.
    s.proposeTitle = [this](const std::string& address) {
      questions.push_back("title|" + address);
      return std::string("Návrh");
    };
    window = std::make_unique<TfAttachments>(s);
    // The car's folder does not exist yet, so the first root is a vehicle with no folder and no
    // stored record.
    window->ShowRoots({car, contact}, false);
  }
  std::string Real(const std::string& virtualPath) { return GetVirtualFS().GetRealPath(virtualPath); }
  bool Enabled(const char* command) { return window->Command(command)->isEnabled(); }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TRecordingDesktop desktop;
  TStoreSet stores;
  std::unique_ptr<TfAttachments> window;
  const std::string car = "attach\\CAR00007";
  std::string contact;
  std::deque<std::string> answers;
  std::vector<std::string> questions, files;
  std::string edited;
  TAttachMode mode = TAttachMode::Copy;
};

}  // namespace

TEST_F(AttachmentsWindowTest, RootsEntriesAndWhatASelectionShows) {
  QTreeWidget* tree = window->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // No vehicle 7 is stored, so only the ID appears after the blank name.
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "    (ID#7)");  // a vehicle that cannot be read
  EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "Novák (ID#1)");
  // foto.jpg.desc.txt belongs to foto.jpg and is not listed, leaving one child.
  ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);  // the description is no entry
  EXPECT_FALSE(Enabled("folder"));                    // nothing selected

  ASSERT_TRUE(window->Select(contact + "\\foto.jpg"));
  EXPECT_EQ(window->Description()->toPlainText().toStdString(), "Přední část");
  EXPECT_EQ(window->SizeText()->text().toStdString(), "1,2 kB");
  EXPECT_TRUE(window->KindText()->text().startsWith(".jpg"));
  EXPECT_TRUE(Enabled("open"));
  EXPECT_TRUE(Enabled("rename"));
  window->OpenSelected();
  EXPECT_EQ(desktop.documents, std::vector<std::string>{Real(contact + "\\foto.jpg")});

  // A root whose folder is missing still accepts new text, but has nothing to rename, delete or
  // open.
  ASSERT_TRUE(window->Select(car));  // not made yet, and still a folder to add to
  EXPECT_EQ(window->SizeText()->text().toStdString(), "-");
  EXPECT_FALSE(Enabled("rename"));
  EXPECT_FALSE(Enabled("delete"));
  EXPECT_FALSE(Enabled("open"));
  EXPECT_TRUE(Enabled("text"));
}

TEST_F(AttachmentsWindowTest, AddingMakesTheFolderAndSelectsTheEntry) {
  ASSERT_TRUE(window->Select(car));
  answers = {"zápis"};
  window->NewTextDocument();
  // Adding the text document created attach/CAR00007 on disk.
  EXPECT_TRUE(fsys::exists(fs.dir / "attach/CAR00007/zápis.txt"));
  EXPECT_EQ(window->SelectedPath(), car + "\\zápis.txt");
  EXPECT_EQ(desktop.documents.back(), Real(car + "\\zápis.txt"));

  // From a file the new entry goes into the file's folder.
  answers = {"a:b"};
  // The selection is now zápis.txt, so the new folder would go into the car folder; "a:b" is
  // refused with a warning and no folder is made.
  window->NewFolder();
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Neplatný název!");
  EXPECT_EQ(notifier.shown[0].icon, TMsgIcon::Warning);

  answers = {"www.servis.cz", "Servis: Brno"};
  window->NewWebLink();
  EXPECT_EQ(questions[questions.size() - 3], "Zadejte internetovou adresu|http://");
  EXPECT_EQ(questions[questions.size() - 2], "title|http://www.servis.cz");
  EXPECT_EQ(questions.back(), "Zadejte název stránky|Návrh");
  // The colon in the title becomes '#' in the file name, and the shortcut is written with CRLF
  // line ends.
  EXPECT_EQ(ReadFileBytes(fs.dir / "attach/CAR00007/Servis# Brno.URL"), "[InternetShortcut]\r\nURL=http://www.servis.cz\r\n");
  window->OpenSelected();
  EXPECT_EQ(desktop.urls, std::vector<std::string>{"http://www.servis.cz"});

  // Of the two files, the missing one is reported and skipped, and the existing one is attached as
  // a .LNK link that opens the outside file.
  files = {fs.dir / "outside.pdf", fs.dir / "chybi.pdf"};
  mode = TAttachMode::Link;
  window->AttachFiles();
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[1].text, "Soubor \"" + fs.dir / "chybi.pdf" + "\" nebyl nalezen a nebude přiložen.");
  EXPECT_EQ(window->SelectedPath(), car + "\\outside.pdf.LNK");
  window->OpenSelected();
  EXPECT_EQ(desktop.documents.back(), fs.dir / "outside.pdf");
  // The car's three entries are zápis.txt, "Servis# Brno.URL" and outside.pdf.LNK; the refused
  // folder adds none.
  EXPECT_EQ(window->Tree()->topLevelItem(0)->childCount(), 3);
}

TEST_F(AttachmentsWindowTest, RenameDescribeAndDelete) {
  ASSERT_TRUE(window->Select(contact + "\\foto.jpg"));
  // Answering No to the extension question keeps .jpg, so "auto.png" becomes auto.jpg, and the
  // description file is renamed with it.
  answers = {"auto.png"};
  notifier.Script({TMsgAnswer::No});  // keep the old extension
  window->RenameSelected();
  EXPECT_EQ(notifier.shown.back().caption, "Změnil jste příponu (typ) souboru");
  EXPECT_EQ(window->SelectedPath(), contact + "\\auto.jpg");
  EXPECT_EQ(window->Tree()->currentItem()->text(0).toStdString(), "auto.jpg");
  EXPECT_TRUE(fsys::exists(Real(contact + "\\auto.jpg.desc.txt")));

  // The CRLF text is stored as given in CP1250, but the description view shows it with "\n".
  edited = "Nový popis\r\n";
  window->DescribeSelected();
  EXPECT_EQ(questions.back(), "Popis přílohy \"auto.jpg\"|Přední část");
  EXPECT_EQ(ReadFileBytes(Real(contact + "\\auto.jpg.desc.txt")), Utf8ToCp1250("Nový popis\r\n"));
  EXPECT_EQ(window->Description()->toPlainText().toStdString(), "Nový popis\n");

  // The first delete is answered No and leaves the file; the second, answered Yes, removes the
  // file and its description, leaving the contact with no entries.
  notifier.Script({TMsgAnswer::No});
  window->DeleteSelected();
  EXPECT_TRUE(fsys::exists(Real(contact + "\\auto.jpg")));
  notifier.Script({TMsgAnswer::Yes});
  window->DeleteSelected();
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete smazat přílohu \"auto.jpg\"?");
  EXPECT_FALSE(fsys::exists(Real(contact + "\\auto.jpg")));
  EXPECT_FALSE(fsys::exists(Real(contact + "\\auto.jpg.desc.txt")));
  EXPECT_EQ(window->Tree()->topLevelItem(1)->childCount(), 0);
}

TEST_F(AttachmentsWindowTest, AllAttachmentsListsEveryFolderUnderTheRoot) {
  fsys::create_directories(fs.dir / "attach/MAN00003");
  fsys::create_directories(fs.dir / "attach/jine");
  // Lists every folder under attach; the car folder does not exist, so there are three roots, in
  // the order checked below.
  window->ShowAllAttachments();
  QTreeWidget* tree = window->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "Novák (ID#1)");
  EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "jine");
  EXPECT_EQ(tree->topLevelItem(2)->text(0).toStdString(), "MAN00003");  // no such make
  // Folders are "Složka" here as everywhere in the program.
  tree->setCurrentItem(tree->topLevelItem(1));
  EXPECT_EQ(window->KindText()->text(), QString::fromUtf8("(Složka)"));
  // Entries are read when a folder is opened.
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(window->Command("all")->shortcut(), QKeySequence("Ctrl+A"));
}

// The opener is set back to null at the end, so no later test calls a lambda whose captured vector
// is gone.
TEST(ContactAttachments, ButtonOpensTheStoredContactsFolder) {
  TestApplication();
  std::vector<int32_t> opened;
  SetContactAttachmentsOpener([&](int32_t id) { opened.push_back(id); });
  TcontactDetail detail;
  QPushButton* button = nullptr;
  for (QPushButton* b : detail.findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8("Zobrazit přílohy")) button = b;
  ASSERT_NE(button, nullptr);
  TContactRecord c;
  InitContact(c);
  // ID -1 means the contact is not stored yet, and the button must be disabled.
  c.ID = -1;
  detail.initialize(c);
  EXPECT_FALSE(button->isEnabled());  // not stored yet
  c.ID = 12;
  detail.initialize(c);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(opened, std::vector<int32_t>{12});
  SetContactAttachmentsOpener(nullptr);
}

// Each way of attaching shows its whole explanation, none cut off by "..."
// and none lost in a row far taller than its text.
TEST(AttachFileMode, EveryChoiceShowsItsWholeText) {
  TestApplication();
  TfAttachFileMode dialog;
  dialog.show();
  QListWidget* list = dialog.Choices();
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    const QRect rect = list->visualItemRect(item);
    // The height the item's text needs when wrapped to the row width less 8 pixels; each row must
    // be at least that tall and at most one line taller.
    const QRect needed = metrics.boundingRect(QRect(0, 0, rect.width() - 8, 10000), Qt::TextWordWrap, item->text());
    EXPECT_GE(rect.height(), needed.height()) << i;
    EXPECT_LE(rect.height(), needed.height() + metrics.lineSpacing()) << i;  // and no empty band
  }
}

// A proposed web-link title (or a file name) is shown whole in its prompt.
TEST(AttachmentPrompt, WideEnoughForItsText) {
  TestApplication();
  const QString title = QString::fromUtf8("Autoservis Novák a synové – ceník pneuservisu a geometrie 2026...");
  QInputDialog dialog;
  dialog.setTextValue(title);
  FitTextPrompt(dialog, title);
  dialog.show();
  QApplication::processEvents();  // laid out
  QLineEdit* edit = dialog.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  // The edit field must be wider than the whole title's advance, so nothing is scrolled out of
  // view.
  EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(title));
  // A short one keeps a sensible width, a huge one the screen's.
  QInputDialog small;
  small.setTextValue("x");
  FitTextPrompt(small, "x");
  small.show();
  QApplication::processEvents();
  // A one-character text still gets a prompt at least 300 pixels wide.
  EXPECT_GE(small.width(), 300);
  QInputDialog huge;
  huge.setTextValue(QString(2000, 'm'));
  FitTextPrompt(huge, QString(2000, 'm'));
  huge.show();
  QApplication::processEvents();
  // A 2000-character text is capped at the screen's available width (1280 under the offscreen
  // screen of TestApplication).
  EXPECT_LE(huge.width(), huge.screen()->availableGeometry().width());
}
