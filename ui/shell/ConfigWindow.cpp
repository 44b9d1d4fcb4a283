/*
 * Builds the settings dialog as eight tab pages whose fields are registered by configuration key
 * in the edits_, memos_ and checks_ maps, with a few named members for the combos and special
 * widgets. initialize copies a TConfig into those widgets, accept checks the numeric fields before
 * closing, and save reads the widgets back into a TConfig. ShowSettings and ShowCompanyDetails run
 * that sequence, then apply and store the result. The same window also serves a company-details
 * mode that shows only the workshop page, and the customer edition hides the workshop-only groups
 * and tabs. The data location is held in engine_ and server_ between initialize and save.
 */
#include "ui/shell/ConfigWindow.h"

#include "settings/CompanyDetails.h"
#include "settings/SettingLimits.h"
#include "ui/common/SlotGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/Picture.h"

namespace {

// Q and S convert between std::string and QString through fromStdString and toStdString.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Multi-line fields show CR LF as line breaks.
QString FromCrLf(const std::string& text) { return Q(text).replace("\r\n", "\n"); }
// Turns every line break from the text editor back into CR LF for storage: a\nb becomes a\r\nb.
std::string ToCrLf(const QString& text) {
  QString t = text;
  return S(t.replace("\n", "\r\n"));
}


// The key names both the path field in edits_ and its preview label in previews_.
struct TPictureKey {
  const char* key;
  const char* caption;
};
// Fields read back as numbers: a typo there must not silently become 0.
const char* const kNumberKeys[] = {"taxrate",    "roundto",      "hourrate",   "kmcalcmonths", "updateperiod",
                                   "odaysretro", "odaysadvance", "sdaysretro", "sdaysadvance", "backupinterval"};

// Each entry gets a row on the picture page, and initialize refreshes all of their previews.
const TPictureKey kPictures[] = {
    {"bgmain", "Pozadí seznamu vozidel:"}, {"bgcontacts", "Pozadí seznamu kontaktů:"},
    {"bgrec", "Pozadí záznamů:"},          {"bgprint", "Logo pro tisk:"},
    {"bgsignature", "Razítko / podpis na fakturách:"},
};

// An empty path or unready file systems give a null image, which clears the preview. A path
// starting with '/' is used as it is; any other is resolved through the virtual file system. Only
// JPEG is read, fitted into 120×80 on white to match the preview label, and copied out because the
// QImage only wraps fitted's buffer.
QImage PreviewOf(const std::string& path) {
  if (path.empty() || !FileSystemsReady()) return QImage();
  std::string real = path[0] == '/' ? path : GetVirtualFS().GetRealPath(path);
  TPicture p;
  if (!LoadJpeg(real, p)) return QImage();
  TPicture fitted = FitPicture(p, 120, 80, 0xFFFFFF);
  return QImage(fitted.rgb.data(), fitted.width, fitted.height, fitted.width * 3, QImage::Format_RGB888).copy();
}

}  // namespace

// Each page builder registers its widgets in the key maps as it goes, so the maps are complete
// before initialize runs.
TfConfig::TfConfig(std::function<std::vector<std::string>()> suppliers, std::function<void()> setPassword,
                   QWidget* parent)
    : QDialog(parent), suppliers_(std::move(suppliers)), setPassword_(std::move(setPassword)) {
  setWindowTitle(QString::fromUtf8("Nastavení"));
  auto* layout = new QVBoxLayout(this);
  intro_ = new QLabel(QString::fromUtf8(
                          "Vyplňte prosím údaje své firmy. Tisknou se na faktury, zakázkové listy a další doklady. "
                          "Změnit je můžete kdykoli v nastavení na stránce „Informace o autoservisu“."),
                      this);
  intro_->setObjectName("lbCompanyIntro");
  intro_->setWordWrap(true);
  // The intro is shown only in company-details mode.
  intro_->hide();
  layout->addWidget(intro_);
  pages_ = new QTabWidget(this);
  pages_->addTab(PicturePage(), QString::fromUtf8("Pozadí"));
  pages_->addTab(RecordsPage(), QString::fromUtf8("Zadávání záznamů"));
  pages_->addTab(MailPage(), QString::fromUtf8("E-maily"));
  pages_->addTab(InternetPage(), QString::fromUtf8("Internet"));
  pages_->addTab(ProgramsPage(), QString::fromUtf8("Programy"));
  pages_->addTab(WorkshopPage(), QString::fromUtf8("Informace o autoservisu"));
  pages_->addTab(DueServicePage(), QString::fromUtf8("Blížící se servis"));
  pages_->addTab(DataPage(), QString::fromUtf8("Ochrana dat"));
  // These indices follow the addTab order above: 1 is the records page and 5 the workshop page, so
  // reordering the tabs means updating these two lines.
  workshopPages_ = {pages_->widget(1), pages_->widget(5)};
  workshopPage_ = pages_->widget(5);
  layout->addWidget(pages_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  cancel_->setText("Storno");
  // Wired to TfConfig::accept, which validates the number fields, rather than straight to
  // QDialog::accept.
  connect(buttons, &QDialogButtonBox::accepted, this, &TfConfig::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(920, 600);
}

// Registers the field under key; a second field with the same key replaces the entry, so
// initialize and save would reach only the later one.
QLineEdit* TfConfig::Edit(const std::string& key) {
  auto* e = new QLineEdit(this);
  edits_[key] = e;
  return e;
}

QPlainTextEdit* TfConfig::Memo(const std::string& key) {
  auto* m = new QPlainTextEdit(this);
  // Tab moves to the next field instead of typing a tab character.
  m->setTabChangesFocus(true);
  memos_[key] = m;
  return m;
}

QCheckBox* TfConfig::Check(const std::string& key, const char* caption) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), this);
  checks_[key] = c;
  return c;
}

QWidget* TfConfig::PicturePage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  // Each picture row gets a path field, pick and clear buttons and a preview; all three ways of
  // changing the path refresh the preview.
  for (const TPictureKey& p : kPictures) {
    auto* row = new QHBoxLayout;
    QLineEdit* path = Edit(p.key);
    auto* preview = new QLabel(page);
    preview->setFixedSize(120, 80);
    preview->setFrameShape(QFrame::StyledPanel);
    previews_[p.key] = preview;
    auto* pick = new QPushButton(QString::fromUtf8("Vybrat soubor"), page);
    auto* clear = new QPushButton(QString::fromUtf8("Smazat"), page);
    row->addWidget(path, 1);
    row->addWidget(pick);
    row->addWidget(clear);
    row->addWidget(preview);
    form->addRow(QString::fromUtf8(p.caption), row);
    // The key is copied into a std::string so each lambda keeps its own value.
    const std::string key = p.key;
    connect(pick, &QPushButton::clicked, this, [this, key, path] {
      QString file = QFileDialog::getOpenFileName(this, QString::fromUtf8("Vybrat obrázek"), QString(),
                                                  QString::fromUtf8("Obrázky JPEG (*.jpg *.jpeg *.JPG *.JPEG)"));
      // A cancelled file dialog returns an empty name and leaves the path unchanged.
      if (file.isEmpty()) return;
      path->setText(file);
      ShowPreview(key);
    });
    connect(clear, &QPushButton::clicked, this, [this, key, path] {
      path->clear();
      ShowPreview(key);
    });
    connect(path, &QLineEdit::editingFinished, this, [this, key] { ShowPreview(key); });
  }
  return page;
}

void TfConfig::ShowPreview(const std::string& key) {
  QImage image = PreviewOf(S(edits_[key]->text()));
  // A null image sets an empty pixmap, clearing any older preview.
  previews_[key]->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

QWidget* TfConfig::RecordsPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  recordMode_ = new QComboBox(page);
  // Index 0 stands for graphical entry; initialize and save map usegraphmode to exactly that
  // index.
  recordMode_->addItems({QString::fromUtf8("graficky"), QString::fromUtf8("pouze textově")});
  form->addRow(QString::fromUtf8("Zadávání záznamů:"), recordMode_);
  form->addRow(Check("simplerecords", "Zjednodušené záznamy (pouze jedno textové pole)"));
  form->addRow(Check("instantsave", "Ukládat změny záznamů okamžitě"));
  form->addRow(QString::fromUtf8("Sazba DPH (%):"), Edit("taxrate"));
  form->addRow(Check("taxpaid", "Autoservis je plátcem DPH"));
  form->addRow(Check("invoicerounding", "Zaokrouhlovat celkové částky"));
  form->addRow(QString::fromUtf8("Zaokrouhlovat na:"), Edit("roundto"));
  form->addRow(QString::fromUtf8("Hodinová sazba:"), Edit("hourrate"));
  form->addRow(QString::fromUtf8("Měna:"), Edit("currency"));
  form->addRow(QString::fromUtf8("Nadpis faktury:"), Edit("invoicename"));
  form->addRow(QString::fromUtf8("Nadpis proforma faktury:"), Edit("proforminvoicename"));
  form->addRow(QString::fromUtf8("Nadpis zjednodušeného dokladu:"), Edit("simpleinvoicename"));
  form->addRow(Check("qrpayment", "QR platba na dokladech"));
  form->addRow(QString::fromUtf8("Dodatečné informace nového vozidla:"), Memo("addvehinfo"));
  return page;
}

QWidget* TfConfig::MailPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* customers = new QGroupBox(QString::fromUtf8(" Oznámení zákazníkům "), page);
  auto* cform = new QFormLayout(customers);
  cform->addRow(QString::fromUtf8("Předmět:"), Edit("usersubj"));
  cform->addRow(QString::fromUtf8("Text:"), Memo("custmailtext"));
  cform->addRow(new QLabel(QString::fromUtf8("Zástupné texty: %ZNACKA, %SPZ, %DATUM, %KM, %TEXT"), customers));
  layout->addWidget(customers);
  // The customer notice group is workshop-only and is hidden by HideWorkshopParts; the parts-order
  // group below is not registered and stays.
  workshopGroups_.push_back(customers);
  auto* order = new QGroupBox(QString::fromUtf8(" Objednávka dílů "), page);
  auto* oform = new QFormLayout(order);
  oform->addRow(QString::fromUtf8("Předmět:"), Edit("ordersubj"));
  orderAddress_ = new QComboBox(order);
  // Editable so an address missing from the supplier entries can be typed; initialize fills the
  // list and save reads the current text.
  orderAddress_->setEditable(true);
  oform->addRow(QString::fromUtf8("Adresa:"), orderAddress_);
  oform->addRow(QString::fromUtf8("Text:"), Memo("ordertext"));
  layout->addWidget(order);
  return page;
}

QWidget* TfConfig::InternetPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* web = new QGroupBox(QString::fromUtf8(" Webservice "), page);
  auto* wform = new QFormLayout(web);
  wform->addRow(QString::fromUtf8("Adresa:"), Edit("webserviceurl"));
  wform->addRow(QString::fromUtf8("Přihlašovací jméno:"), Edit("webservicelogin"));
  QLineEdit* pwd = Edit("webservicepwd");
  pwd->setEchoMode(QLineEdit::Password);
  wform->addRow(QString::fromUtf8("Heslo:"), pwd);
  layout->addWidget(web);
  // On this page only the web service group is workshop-only.
  workshopGroups_.push_back(web);
  // Its own group: the customer edition hides the web service, not the
  // choice of how its mails leave.
  auto* mail = new QGroupBox(QString::fromUtf8(" Odesílání e-mailů "), page);
  auto* mform = new QFormLayout(mail);
  mailMethod_ = new QComboBox(mail);
  // The three method indices 0–2 are stored as webserviceemailmethod, and initialize clamps the
  // stored value into that range.
  mailMethod_->addItems({QString::fromUtf8("Vždy použít klienta"), QString::fromUtf8("Použít klienta pro editovatelné"),
                         QString::fromUtf8("Vždy použít webservice")});
  mform->addRow(QString::fromUtf8("Způsob odesílání:"), mailMethod_);
  layout->addWidget(mail);
  auto* other = new QGroupBox(QString::fromUtf8(" Ostatní "), page);
  auto* oform = new QFormLayout(other);
  oform->addRow(QString::fromUtf8("Mapy (%ADRESA):"), Edit("mapsurl"));
  oform->addRow(QString::fromUtf8("Telefonní seznam:"), Edit("phonebookurl"));
  oform->addRow(Check("autoupdate", "Automaticky kontrolovat novou verzi"));
  oform->addRow(QString::fromUtf8("Interval kontroly (dní, 0–180):"), Edit("updateperiod"));
  layout->addWidget(other);
  layout->addStretch();
  return page;
}

QWidget* TfConfig::ProgramsPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  form->addRow(QString::fromUtf8("Kalendář:"), Edit("calend"));
  form->addRow(QString::fromUtf8("Časovač (Tikoměr):"), Edit("timer"));
  return page;
}

QWidget* TfConfig::WorkshopPage() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  auto* left = new QFormLayout;
  // Each field's key doubles as its configuration key, and its placeholder is the shipped value
  // for that key, which initialize shows as an empty field.
  const char* fields[][2] = {{"name", "Název:"},     {"street", "Ulice:"}, {"city", "Město:"},   {"postalCode", "PSČ:"},
                             {"phones", "Telefon:"}, {"email", "E-mail:"}, {"www", "WWW:"},     {"icq", "ICQ:"},
                             {"skype", "Skype:"},    {"ico", "IČO:"},      {"dic", "DIČ:"},     {"motto", "Motto:"},
                             {"registerentry", "Zápis v rejstříku:"}};
  for (auto& f : fields) {
    QLineEdit* edit = Edit(f[0]);
    edit->setPlaceholderText(Q(ShippedPlaceholder(f[0])));
    left->addRow(QString::fromUtf8(f[1]), edit);
  }
  layout->addLayout(left, 1);
  auto* accounts = new QVBoxLayout;
  // Account keys are the base name plus this suffix: account 1 has none and account 3 gets "2", as
  // in iban2. initialize and save repeat this table, and all three copies must match.
  static const char* const kDigits[4] = {"", "1", "2", "3"};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QGroupBox(QString::fromUtf8("Účet %1").arg(i + 1), page);
    auto* form = new QFormLayout(box);
    form->addRow(QString::fromUtf8("Banka:"), Edit(std::string("bankName") + kDigits[i]));
    form->addRow(QString::fromUtf8("Číslo účtu:"), Edit(std::string("accountNr") + kDigits[i]));
    form->addRow(QString::fromUtf8("IBAN:"), Edit(std::string("iban") + kDigits[i]));
    accounts->addWidget(box);
  }
  layout->addLayout(accounts, 1);
  return page;
}

QWidget* TfConfig::DueServicePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* window = new QGroupBox(QString::fromUtf8(" Okno blížícího se servisu "), page);
  auto* wform = new QFormLayout(window);
  wform->addRow(Check("autoopen", "Otevřít při spuštění"));
  wform->addRow(QString::fromUtf8("Dní zpět:"), Edit("odaysretro"));
  wform->addRow(QString::fromUtf8("Dní dopředu:"), Edit("odaysadvance"));
  // It drives the due dates, so the customer edition offers it too.
  wform->addRow(QString::fromUtf8("Odhad km z historie (měsíců):"), Edit("kmcalcmonths"));
  wform->addRow(Check("unpaidautoopen", "Při spuštění zobrazit nezaplacené zakázky"));
  layout->addWidget(window);
  auto* sending = new QGroupBox(QString::fromUtf8(" Automatické odesílání e-mailů "), page);
  auto* sform = new QFormLayout(sending);
  sform->addRow(Check("autosend", "Odesílat upozornění automaticky při spuštění"));
  sform->addRow(QString::fromUtf8("Dní zpět:"), Edit("sdaysretro"));
  sform->addRow(QString::fromUtf8("Dní dopředu:"), Edit("sdaysadvance"));
  layout->addWidget(sending);
  auto* machine = new QGroupBox(QString::fromUtf8(" Identifikace počítače "), page);
  auto* mform = new QVBoxLayout(machine);
  // allowSending_ is not in checks_: initialize and save map it, inverted, onto
  // autoSendDisallowed.
  allowSending_ = new QCheckBox(QString::fromUtf8("Povolit odesílání z tohoto počítače"), machine);
  mform->addWidget(allowSending_);
  layout->addWidget(machine);
  layout->addStretch();
  // Automatic sending and machine identification are workshop-only, while the due-service window
  // group stays in the customer edition.
  workshopGroups_.push_back(sending);
  workshopGroups_.push_back(machine);
  return page;
}

QWidget* TfConfig::DataPage() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  form->addRow(Check("autobackup", "Automaticky zálohovat"));
  form->addRow(QString::fromUtf8("Interval zálohování (dní):"), Edit("backupinterval"));
  auto* password = new QPushButton(QString::fromUtf8("Nastavit přístupové heslo"), page);
  // Disabled when no callback was given, so the click handler below only runs with setPassword_
  // set.
  password->setEnabled(static_cast<bool>(setPassword_));
  connect(password, &QPushButton::clicked, this, [this] { setPassword_(); });
  form->addRow(password);
  // Where the stores are is a setting of this data folder like the others,
  // so it is saved (or dropped) with the window.
  auto* place = new QGroupBox(QString::fromUtf8(" Umístění dat "), page);
  auto* placeLayout = new QVBoxLayout(place);
  dataPlace_ = new QLabel(place);
  dataPlace_->setObjectName("lbDataPlace");
  dataPlace_->setWordWrap(true);
  dataPlace_->setTextFormat(Qt::PlainText);
  placeLayout->addWidget(dataPlace_);
  serverButton_ = new QPushButton(QString::fromUtf8("Připojení k serveru…"), place);
  connect(serverButton_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnServerClick(); }); });
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(serverButton_);
  buttonRow->addStretch();
  placeLayout->addLayout(buttonRow);
  form->addRow(place);
  // The data location group is workshop-only.
  workshopGroups_.push_back(place);
  return page;
}

// Compares the working engine and server with the values initialize recorded, and adds the restart
// note whenever they differ.
void TfConfig::ShowDataPlace() {
  std::string text = engine_ == TStoreEngine::Server ? "Data jsou na serveru " + ServerDisplayName(server_) + "."
                                                     : std::string("Data jsou v souborech datové složky.");
  if (engine_ != startEngine_ || server_ != startServer_) text += " Změna se projeví po novém spuštění programu.";
  dataPlace_->setText(Q(text));
}

// The dialog changes engine_ and server_ only when it is accepted; nothing reaches the TConfig
// until save, so cancelling the settings window drops the change.
void TfConfig::btnServerClick() {
  TServerConnectionForm form(tester_, this);
  form.initialize(engine_, server_);
  if (form.exec() != QDialog::Accepted) return;
  form.save(engine_, server_);
  ShowDataPlace();
}

void TfConfig::initialize(const TConfig& c) {
  // A detail still as shipped shows as the field's grey hint: an empty field.
  auto set = [this](const char* key, const std::string& v) {
    // IsShippedPlaceholder decides per key; since save writes the field text back as it stands, an
    // untouched shipped value is saved as an empty string.
    edits_.at(key)->setText(IsShippedPlaceholder(key, v) ? QString() : Q(v));
  };
  // Numbers are shown as IniNumber formats them; every helper here uses at(), so a key with no
  // registered field throws std::out_of_range.
  auto num = [this](const char* key, double v) { edits_.at(key)->setText(Q(IniNumber(v))); };
  auto memo = [this](const char* key, const std::string& v) { memos_.at(key)->setPlainText(FromCrLf(v)); };
  auto check = [this](const char* key, bool v) { checks_.at(key)->setChecked(v); };
  set("bgmain", c.bgmain);
  set("bgcontacts", c.bgcontacts);
  set("bgrec", c.bgrec);
  set("bgprint", c.bgprint);
  set("bgsignature", c.bgsignature);
  // Previews are refreshed only after all five paths are set, because ShowPreview reads the path
  // field.
  for (const TPictureKey& p : kPictures) ShowPreview(p.key);
  recordMode_->setCurrentIndex(c.usegraphmode ? 0 : 1);
  check("simplerecords", c.simplerecords);
  check("instantsave", c.instantsave);
  num("taxrate", c.taxrate);
  check("taxpaid", c.taxpaid);
  check("invoicerounding", c.invoicerounding);
  num("roundto", c.roundto);
  num("hourrate", c.hourrate);
  set("currency", c.currency);
  set("invoicename", c.invoicename);
  set("proforminvoicename", c.proforminvoicename);
  set("simpleinvoicename", c.simpleinvoicename);
  check("qrpayment", c.qrpayment);
  num("kmcalcmonths", c.kmcalcmonths);
  memo("addvehinfo", c.addvehinfo);
  set("usersubj", c.usersubj);
  memo("custmailtext", c.custmailtext);
  set("ordersubj", c.ordersubj);
  // Cleared first so a repeated initialize does not duplicate the supplier entries; the saved
  // address is set as edit text afterwards, so it shows even when no supplier entry matches.
  orderAddress_->clear();
  if (suppliers_)
    for (const std::string& s : suppliers_()) orderAddress_->addItem(Q(s));
  orderAddress_->setEditText(Q(c.orderaddr));
  memo("ordertext", c.ordertext);
  set("webserviceurl", c.webserviceurl);
  set("webservicelogin", c.webservicelogin);
  set("webservicepwd", c.webservicepwd);
  // A stored method outside 0–2 selects the nearer end: 5 selects index 2 and -1 selects 0.
  mailMethod_->setCurrentIndex(std::clamp(c.webserviceemailmethod, 0, 2));
  set("mapsurl", c.mapsurl);
  set("phonebookurl", c.phonebookurl);
  check("autoupdate", c.autoupdate);
  num("updateperiod", c.updateperiod);
  set("calend", c.calend);
  set("timer", c.timer);
  set("name", c.name);
  set("street", c.street);
  set("city", c.city);
  set("postalCode", c.postalCode);
  set("phones", c.phones);
  set("email", c.email);
  set("www", c.www);
  set("icq", c.icq);
  set("skype", c.skype);
  set("ico", c.ico);
  set("dic", c.dic);
  set("motto", c.motto);
  set("registerentry", c.registerentry);
  static const char* const kDigits[4] = {"", "1", "2", "3"};
  for (int i = 0; i < 4; ++i) {
    edits_.at(std::string("bankName") + kDigits[i])->setText(Q(c.bankName[i]));
    edits_.at(std::string("accountNr") + kDigits[i])->setText(Q(c.accountNr[i]));
    edits_.at(std::string("iban") + kDigits[i])->setText(Q(c.iban[i]));
  }
  check("autoopen", c.autoopen);
  num("odaysretro", c.odaysretro);
  num("odaysadvance", c.odaysadvance);
  check("unpaidautoopen", c.unpaidautoopen);
  check("autosend", c.autosend);
  num("sdaysretro", c.sdaysretro);
  num("sdaysadvance", c.sdaysadvance);
  allowSending_->setChecked(!c.autoSendDisallowed);
  check("autobackup", c.autobackup);
  num("backupinterval", c.backupinterval);
  // The working values start equal to the recorded ones, so ShowDataPlace adds no restart note
  // until the server dialog changes them.
  engine_ = startEngine_ = c.engine;
  server_ = startServer_ = c.server;
  ShowDataPlace();
}

// save only reads the widgets; when it follows an accepted exec, the numeric fields have already
// passed accept's checks.
void TfConfig::save(TConfig& c) const {
  auto text = [this](const char* key) { return S(edits_.at(key)->text()); };
  auto number = [this](const char* key) { return SettingsNumber(S(edits_.at(key)->text())); };
  auto whole = [this](const char* key) { return SettingsInteger(S(edits_.at(key)->text())); };
  auto memo = [this](const char* key) { return ToCrLf(memos_.at(key)->toPlainText()); };
  auto check = [this](const char* key) { return checks_.at(key)->isChecked(); };
  c.bgmain = text("bgmain");
  c.bgcontacts = text("bgcontacts");
  c.bgrec = text("bgrec");
  c.bgprint = text("bgprint");
  c.bgsignature = text("bgsignature");
  c.usegraphmode = recordMode_->currentIndex() == 0;
  c.simplerecords = check("simplerecords");
  c.instantsave = check("instantsave");
  c.taxrate = number("taxrate");
  c.taxpaid = check("taxpaid");
  c.invoicerounding = check("invoicerounding");
  // roundto is converted by RoundingStepFromText rather than SettingsNumber, since accept lets a
  // step below the limit's minimum through to it.
  c.roundto = RoundingStepFromText(text("roundto"));
  c.hourrate = number("hourrate");
  c.currency = text("currency");
  c.invoicename = text("invoicename");
  c.proforminvoicename = text("proforminvoicename");
  c.simpleinvoicename = text("simpleinvoicename");
  c.qrpayment = check("qrpayment");
  c.kmcalcmonths = whole("kmcalcmonths");
  c.addvehinfo = memo("addvehinfo");
  c.usersubj = text("usersubj");
  c.custmailtext = memo("custmailtext");
  c.ordersubj = text("ordersubj");
  // The combo's current text is saved, whether it was picked from the list or typed.
  c.orderaddr = S(orderAddress_->currentText());
  c.ordertext = memo("ordertext");
  c.webserviceurl = text("webserviceurl");
  c.webservicelogin = text("webservicelogin");
  c.webservicepwd = text("webservicepwd");
  c.webserviceemailmethod = mailMethod_->currentIndex();
  c.mapsurl = text("mapsurl");
  c.phonebookurl = text("phonebookurl");
  c.autoupdate = check("autoupdate");
  // Out-of-range periods are clamped: 365 is saved as 180 and -3 as 0.
  c.updateperiod = std::clamp(whole("updateperiod"), 0, 180);
  c.calend = text("calend");
  c.timer = text("timer");
  c.name = text("name");
  c.street = text("street");
  c.city = text("city");
  c.postalCode = text("postalCode");
  c.phones = text("phones");
  c.email = text("email");
  c.www = text("www");
  c.icq = text("icq");
  c.skype = text("skype");
  c.ico = text("ico");
  c.dic = text("dic");
  c.motto = text("motto");
  c.registerentry = text("registerentry");
  static const char* const kDigits[4] = {"", "1", "2", "3"};
  for (int i = 0; i < 4; ++i) {
    c.bankName[i] = S(edits_.at(std::string("bankName") + kDigits[i])->text());
    c.accountNr[i] = S(edits_.at(std::string("accountNr") + kDigits[i])->text());
    c.iban[i] = S(edits_.at(std::string("iban") + kDigits[i])->text());
  }
  c.autoopen = check("autoopen");
  c.odaysretro = whole("odaysretro");
  c.odaysadvance = whole("odaysadvance");
  c.unpaidautoopen = check("unpaidautoopen");
  c.autosend = check("autosend");
  c.sdaysretro = whole("sdaysretro");
  c.sdaysadvance = whole("sdaysadvance");
  c.autoSendDisallowed = !allowSending_->isChecked();
  c.autobackup = check("autobackup");
  c.backupinterval = whole("backupinterval");
  // The data location from the server dialog is written here with everything else; ShowSettings
  // compares it with the previous value to decide on the restart message.
  c.engine = engine_;
  c.server = server_;
}

void TfConfig::accept() {
  // Checks the number fields in kNumberKeys order and stops at the first problem, leaving the
  // dialog open on that field.
  for (const char* key : kNumberKeys) {
    QLineEdit* edit = edits_.at(key);
    std::string text = S(edit->text().trimmed());
    std::string problem;
    // Blank text skips the number test and goes on to the limit check; text that is not a number
    // is reported without any limit check.
    if (!text.empty() && !IsNumber(text)) {
      problem = "Hodnota \"" + text + "\" není platné číslo. Opravte ji, prosím.";
    } else if (const TSettingLimit* limit = SettingLimit(key)) {
      const double value = SettingsNumber(text);
      // A rounding step below the smallest is raised to it, as ever.
      const bool raised = std::string(key) == "roundto" && value < limit->min;
      if (!raised && !WithinLimit(*limit, value))
        problem = "Hodnota \"" + text + "\" je mimo povolený rozsah " + LimitText(*limit) + ". Opravte ji, prosím.";
    }
    if (problem.empty()) continue;
    // Switches to the tab whose page contains the field so the focused field is visible.
    for (int i = 0; i < pages_->count(); ++i)
      if (pages_->widget(i)->isAncestorOf(edit)) pages_->setCurrentIndex(i);
    ShowError(problem);
    edit->setFocus();
    edit->selectAll();
    return;
  }
  // The dialog closes as accepted only when every number field passes.
  QDialog::accept();
}

void TfConfig::SetCompanyDetailsMode(bool on) {
  setWindowTitle(QString::fromUtf8(on ? "Údaje o firmě" : "Nastavení"));
  intro_->setVisible(on);
  cancel_->setText(QString::fromUtf8(on ? "Později" : "Storno"));
  // The tab bar is hidden too, so the single workshop page shows without a tab.
  pages_->tabBar()->setVisible(!on);
  if (on) {
    // Only tabs visible now are hidden and remembered, so turning the mode off restores exactly
    // those and leaves tabs hidden by HideWorkshopParts hidden.
    hiddenForDetails_.clear();
    for (int i = 0; i < pages_->count(); ++i)
      if (pages_->widget(i) != workshopPage_ && pages_->isTabVisible(i)) {
        pages_->setTabVisible(i, false);
        hiddenForDetails_.push_back(i);
      }
    pages_->setCurrentWidget(workshopPage_);
    // Focus starts on the company name field.
    edits_.at("name")->setFocus();
  } else {
    for (int i : hiddenForDetails_) pages_->setTabVisible(i, true);
    hiddenForDetails_.clear();
  }
}

// Hides the workshop-only groups and the records and workshop tabs, looking up each tab's index
// with indexOf.
void TfConfig::HideWorkshopParts() {
  for (QGroupBox* g : workshopGroups_) g->hide();
  for (QWidget* page : workshopPages_) pages_->setTabVisible(pages_->indexOf(page), false);
}

bool ShowSettings(TConfig& config, std::function<std::vector<std::string>()> suppliers,
                  std::function<void()> setPassword, QWidget* parent) {
  // A window built on the stack for this one run.
  TfConfig window(std::move(suppliers), std::move(setPassword), parent);
  return ShowSettings(window, config);
}

bool ShowSettings(TfConfig& window, TConfig& config) {
  // initialize comes before HideWorkshopParts and exec, and save happens only after an accepted
  // exec, so a cancelled window leaves config untouched.
  window.initialize(config);
  if (IsCustomerEdition()) window.HideWorkshopParts();
  if (window.exec() != QDialog::Accepted) return false;
  // The previous engine and server are kept so that, after save, a change of data location can be
  // told apart.
  const TStoreEngine engine = config.engine;
  const TServerLogin server = config.server;
  window.save(config);
  // ApplyConfig runs before SaveConfig, so the new settings are in effect even when writing them
  // fails; true therefore means accepted, not saved.
  ApplyConfig(config);
  if (!SaveConfig(config)) {
    ShowError("Nastavení se nepodařilo uložit.");
  } else if (config.engine != engine || config.server != server) {
    // The stores stay where they were opened until the program starts again.
    ShowMessage("Informace", "Změna umístění dat se projeví po novém spuštění programu.");
  }
  return true;
}

// Shows the same window in company-details mode and turns the mode off again after exec whatever
// the result, so the window can later serve in normal mode; unlike ShowSettings it gives no
// restart note and hides no workshop parts.
bool ShowCompanyDetails(TfConfig& window, TConfig& config) {
  window.initialize(config);
  window.SetCompanyDetailsMode(true);
  const bool confirmed = window.exec() == QDialog::Accepted;
  window.SetCompanyDetailsMode(false);
  if (!confirmed) return false;
  window.save(config);
  ApplyConfig(config);
  if (!SaveConfig(config)) ShowError("Nastavení se nepodařilo uložit.");
  return true;
}
