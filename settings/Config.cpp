/*
 * Keeps the program's settings in one process-wide TConfig: LoadDefaults fills every field,
 * LoadConfig lays garvconf.ini, install_type.ini and a registry value over them and then publishes
 * the price rounding and the currency through ApplyConfig, and SaveConfig writes the fields back.
 * Reading and writing share EveryKey, a single list of section, key and field that is run once
 * with TReader and once with TWriter, so a key added there is both loaded and saved. The keys read
 * only in LoadConfig (last update, last backup, backup folder, attachment path, column mask,
 * frequent actions) are never written by SaveConfig, which leaves them in the file as they are.
 * The small Read and Write helpers open and parse the whole file on every call.
 */
#include "settings/Config.h"
#include "settings/SettingsSections.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sys/stat.h>

#include "settings/IniFile.h"
#include "settings/InstallationName.h"
#include "settings/Registry.h"
#include "settings/SettingLimits.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"

namespace {

// Virtual name of the settings file; IniPath and LoadIni turn it into a real path through the
// virtual file system.
const char* const kIniName = "garvconf.ini";
// Registry key under which the machine-wide autoSendDisallowed value is read and written.
const char* const kRegistryKey = "Garvel";

// Lines end in CRLF, which IniEscapeLines turns into %0D%0A when the text is saved, so the whole
// message fits on one INI line.
const char* const kDefaultReminder =
    "Dobrý den,\r\n\r\ndovoluji si Vás upozornit na blížící se termín plánovaného servisu Vašeho vozu.\r\n\r\n"
    "Vůz: %ZNACKA, %SPZ\r\n\r\nPlánovaný servis:\r\ndne %DATUM\r\nstav km %KM\r\nrozsah: \r\n%TEXT\r\n\r\n"
    "Proveďte, prosím, objednávku.\r\n\r\nTěším se na Vaši návštěvu,\r\njá";

// Not kept in garvconf.ini, so every start uses this text as the body of the e-mail offering a
// vehicle's records.
const char* const kSendRecordsBody =
    "Dobrý den,\r\n\r\nzasílám Vám servisní záznam(y) Vašeho vozu.\r\n\r\nVůz: %ZNACKA, %SPZ\r\n\r\n"
    "Záznam(y) si můžete stáhnout z následující adresy a uložit do programu servisní knížky Garvel:\r\n%URL\r\n\r\n"
    "Pokud program nemáte nainstalován, můžete tak učinit prostřednictvím následujícího odkazu:\r\n%PROGRAM_URL\r\n\r\n"
    "S pozdravem,\r\njá";

std::string IniPath() { return GetVirtualFS().GetRealPath(kIniName); }

// Before the file systems are ready, or when the file cannot be read, this returns an empty
// TIniFile, so every Get gives its fallback and every reader keeps the field as it was.
TIniFile LoadIni(const std::string& virtualName) {
  TIniFile ini;
  if (FileSystemsReady()) ini.Load(GetVirtualFS().GetRealPath(virtualName));
  return ini;
}

// Typed access with defaults: a missing or unreadable value keeps the field,
// and so does a number outside the settings window's limits (named in
// `outOfRange`).
struct TReader {
  const TIniFile& ini;
  // When null, rejected numbers are dropped without a word; LoadConfig passes a list so it can
  // report them all at once.
  std::vector<std::string>* outOfRange = nullptr;
  // Get with the field itself as fallback: a missing key keeps the field, but a present key with
  // an empty value makes the field empty.
  void Text(const char* s, const char* k, std::string& v) { v = ini.Get(s, k, v); }
  void Lines(const char* s, const char* k, std::string& v) {
    // Only a present key replaces the field; each %0D%0A in the stored text becomes CRLF again.
    if (ini.Has(s, k)) v = IniUnescapeLines(ini.Get(s, k, ""));
  }
  void Flag(const char* s, const char* k, bool& v) {
    // Any non-zero integer is true; an empty value falls back to the current flag, and text with
    // no leading digits reads as 0, so false.
    if (ini.Has(s, k)) v = ParseIniInteger(ini.Get(s, k, ""), v ? 1 : 0) != 0;
  }
  void Int(const char* s, const char* k, int& v) {
    // The parsed number still goes through Limited; an empty value parses to the current field and
    // so passes unchanged.
    if (ini.Has(s, k)) Limited(s, k, v, ParseIniInteger(ini.Get(s, k, ""), v));
  }
  void Engine(const char* s, const char* k, TStoreEngine& v) {
    if (ini.Has(s, k)) v = EngineFromKeyText(ini.Get(s, k, ""));
  }
  void Number(const char* s, const char* k, double& v) {
    if (ini.Has(s, k)) Limited(s, k, v, ParseIniNumber(ini.Get(s, k, ""), v));
  }
  // The limit is looked up by key name alone, the section is not passed, so a key's limit applies
  // to it in any section.
  template <typename T>
  void Limited(const char* s, const char* k, T& v, T read) {
    // Without a limit for the key any value is taken; a value outside the limit keeps the old
    // field and is recorded as key=raw text followed by the allowed range.
    const TSettingLimit* limit = SettingLimit(k);
    if (!limit || WithinLimit(*limit, static_cast<double>(read))) {
      v = read;
    } else if (outOfRange) {
      outOfRange->push_back(std::string(k) + "=" + ini.Get(s, k, "") + " (povoleno " + LimitText(*limit) + ")");
    }
  }
};

// Writes each field in its file form: flags as 1 or 0, integers through DotInteger, numbers
// through IniNumber, multi-line text escaped.
struct TWriter {
  TIniFile& ini;
  void Text(const char* s, const char* k, const std::string& v) { ini.Set(s, k, v); }
  void Lines(const char* s, const char* k, const std::string& v) { ini.Set(s, k, IniEscapeLines(v)); }
  void Flag(const char* s, const char* k, bool v) { ini.Set(s, k, v ? "1" : "0"); }
  void Int(const char* s, const char* k, int v) { ini.Set(s, k, DotInteger(v)); }
  void Number(const char* s, const char* k, double v) { ini.Set(s, k, IniNumber(v)); }
  void Engine(const char* s, const char* k, TStoreEngine v) { ini.Set(s, k, EngineKeyText(v)); }
};

// One list of the keys for reading and writing, so the two never drift.
template <typename Io, typename C>
void EveryKey(Io& io, C& c) {
  io.Text("addresses", "usersubj", c.usersubj);
  io.Lines("addresses", "custmailtext", c.custmailtext);
  io.Text("addresses", "ordersubj", c.ordersubj);
  io.Text("addresses", "orderaddr", c.orderaddr);
  io.Lines("addresses", "ordertext", c.ordertext);
  io.Text("addresses", "mapsurl", c.mapsurl);
  io.Text("addresses", "phonebookurl", c.phonebookurl);
  io.Text("addresses", "webserviceurl", c.webserviceurl);
  io.Text("addresses", "webservicelogin", c.webservicelogin);
  io.Text("addresses", "webservicepwd", c.webservicepwd);
  io.Int("addresses", "webserviceemailmethod", c.webserviceemailmethod);
  io.Text("background", "bgmain", c.bgmain);
  io.Text("background", "bgcontacts", c.bgcontacts);
  io.Text("background", "bgrec", c.bgrec);
  io.Text("background", "bgprint", c.bgprint);
  io.Text("background", "bgsignature", c.bgsignature);
  io.Int("background", "bgcolor", c.bgcolor);
  io.Int("background", "iconscolor", c.iconscolor);
  io.Flag("records", "usegraphmode", c.usegraphmode);
  io.Lines("records", "addvehinfo", c.addvehinfo);
  io.Number("records", "taxrate", c.taxrate);
  io.Flag("records", "taxpaid", c.taxpaid);
  io.Flag("records", "invoicerounding", c.invoicerounding);
  io.Number("records", "hourrate", c.hourrate);
  io.Text("records", "currency", c.currency);
  io.Number("records", "roundto", c.roundto);
  io.Text("records", "invoicename", c.invoicename);
  io.Text("records", "proforminvoicename", c.proforminvoicename);
  io.Text("records", "simpleinvoicename", c.simpleinvoicename);
  io.Flag("records", "qrpayment", c.qrpayment);
  io.Flag("records", "instantsave", c.instantsave);
  io.Flag("updates", "autoupdate", c.autoupdate);
  io.Int("updates", "updateperiod", c.updateperiod);
  io.Text("paths", "timer", c.timer);
  io.Text("paths", "calend", c.calend);
  io.Text("serviceinfo", "name", c.name);
  io.Text("serviceinfo", "street", c.street);
  io.Text("serviceinfo", "city", c.city);
  io.Text("serviceinfo", "postalCode", c.postalCode);
  io.Text("serviceinfo", "phones", c.phones);
  io.Text("serviceinfo", "email", c.email);
  io.Text("serviceinfo", "icq", c.icq);
  io.Text("serviceinfo", "skype", c.skype);
  io.Text("serviceinfo", "www", c.www);
  io.Text("serviceinfo", "ico", c.ico);
  io.Text("serviceinfo", "dic", c.dic);
  // Index 0 uses the bare key name and indices 1 to 3 a digit suffix, so the four accounts are
  // bankName, bankName1, bankName2, bankName3, and likewise for accountNr and iban.
  static const char* const kDigits[4] = {"", "1", "2", "3"};
  for (int i = 0; i < 4; ++i) {
    io.Text("serviceinfo", (std::string("bankName") + kDigits[i]).c_str(), c.bankName[i]);
    io.Text("serviceinfo", (std::string("accountNr") + kDigits[i]).c_str(), c.accountNr[i]);
    io.Text("serviceinfo", (std::string("iban") + kDigits[i]).c_str(), c.iban[i]);
  }
  io.Text("serviceinfo", "motto", c.motto);
  io.Text("serviceinfo", "registerentry", c.registerentry);
  io.Flag("serviceinfo", "autoopen", c.autoopen);
  io.Int("serviceinfo", "odaysretro", c.odaysretro);
  io.Int("serviceinfo", "odaysadvance", c.odaysadvance);
  io.Flag("serviceinfo", "autosend", c.autosend);
  io.Int("serviceinfo", "sdaysretro", c.sdaysretro);
  io.Int("serviceinfo", "sdaysadvance", c.sdaysadvance);
  io.Int("serviceinfo", "kmcalcmonths", c.kmcalcmonths);
  io.Flag("serviceinfo", "unpaidautoopen", c.unpaidautoopen);
  io.Flag("backup", "autobackup", c.autobackup);
  io.Int("backup", "backupinterval", c.backupinterval);
  io.Flag("autoform", "simplerecords", c.simplerecords);
  // A missing key keeps TStoreEngine::Files, which LoadDefaults leaves in place by resetting to
  // TConfig{}.
  io.Engine("database", "engine", c.engine);
  io.Text("database", "host", c.server.host);
  io.Text("database", "port", c.server.port);
  io.Text("database", "dbname", c.server.database);
  io.Text("database", "user", c.server.user);
  io.Text("database", "password", c.server.password);
}

}  // namespace

TConfig& Config() {
  // Built once, on the first call, holding defaults only; the settings file is read into it only
  // when LoadConfig is run on this object.
  static TConfig config = [] {
    TConfig c;
    LoadDefaults(c);
    return c;
  }();
  return config;
}

std::string IniNumber(double value) {
  // Fixed notation: an exponent ("1e-05") would not read back. The settings
  // file keeps the user's (Czech) decimal comma; it is read with either.
  std::string s = FormatFixed(value, 10);
  // Trailing zeros are trimmed only when a comma is present: a text such as 21,0000000000 becomes
  // 21, and 0,5000000000 becomes 0,5.
  if (s.find(',') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    // Drops the comma left over when every decimal was zero.
    if (s.back() == ',') s.pop_back();
  }
  return s;
}

double ParseIniNumber(const std::string& text, double fallback) {
  // A malformed number gives the part that can be read, or 0.
  return text.empty() ? fallback : ParseNumber(text, 0);
}

int ParseIniInteger(const std::string& text, int fallback) {
  if (text.empty()) return fallback;
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++i;
  long long value = 0;
  // Digits are read only up to the first non-digit; a lone sign, or text with no digits at the
  // front, leaves 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Too long for the field (a crash's damage, not a setting): the default.
    if (value > static_cast<long long>(INT_MAX) + 1) return fallback;
  }
  // The limit INT_MAX + 1 in the loop lets -2147483648 through, since it negates to INT_MIN and
  // passes the range check, while an unsigned 2147483648 fails that check and gives the fallback.
  if (negative) value = -value;
  return value < INT_MIN || value > INT_MAX ? fallback : static_cast<int>(value);
}

void LoadDefaults(TConfig& c) {
  // Resets every field first, so those not set below (bgprint, bgsignature, the bank accounts,
  // motto, server login and others) take the struct's own initialisers, mostly empty.
  c = TConfig{};
  c.usersubj = "Servis";
  c.custmailtext = kDefaultReminder;
  c.ordersubj = "Objednávka";
  c.orderaddr.clear();
  c.ordertext = "S pozdravem\r\njá";
  c.mapsurl = "https://mapy.cz/?query=%ADRESA";
  c.phonebookurl =
      "https://telefonni-seznam.example/index.php?fce=0&Surname=%PRIJMENI&Firstname=%JMENO&Street=%ULICE&City=%MESTO&Region=0";
  c.webserviceurl = "https://garvel.example/webservice/";
  c.webserviceemailmethod = 0;
  c.bgmain = "images\\vehicles.jpg";
  c.bgcontacts = "images\\contacts.jpg";
  c.bgrec = "images\\records.jpg";
  c.bgcolor = 1803748;   // 0x1B85E4
  c.iconscolor = 8384;   // 0x0020C0
  c.usegraphmode = true;
  c.taxrate = 21;
  c.taxpaid = true;
  c.invoicerounding = true;
  c.hourrate = 200;
  c.currency = "kč";
  c.roundto = 1;
  c.invoicename = "Faktura – daňový doklad č.";
  c.proforminvoicename = "Proforma faktura č.";
  c.simpleinvoicename = "Zjednodušený daňový doklad č.";
  c.qrpayment = true;
  c.instantsave = false;
  c.autoupdate = true;
  c.updateperiod = 14;
  c.lastupdate = 0;
  c.name = "<Název Vaší firmy>";
  c.street = "<Adresa>";
  c.city = "<Město>";
  c.postalCode = "<PSČ>";
  c.phones = "<tel.>";
  c.email = "<e-mail>";
  c.icq = "<ICQ>";
  c.skype = "<SKYPE>";
  c.www = "<WWW>";
  c.ico = "<IČO>";
  c.dic = "CZ";
  c.autoopen = true;
  c.odaysretro = 30;
  c.odaysadvance = 14;
  c.autosend = false;
  c.sdaysretro = 30;
  c.sdaysadvance = 30;
  c.kmcalcmonths = 24;
  c.unpaidautoopen = true;
  c.autobackup = true;
  c.backupinterval = 14;
  c.lastbackup = 0;
  c.simplerecords = false;
  c.attachpath = "attach\\";
  c.columnMask = 0x8FFFFF;
  // Kept unless LoadConfig finds a valid installation name in garvconf.ini.
  c.userName = "<username>";
  c.sendRecordsSubject = "Servisní záznam vozidla";
  c.sendRecordsBody = kSendRecordsBody;
  c.converterPath = "utility\\wkhtmltopdf\\wkhtmltopdf.exe";
  c.converterArgs = "-s A4 --disable-smart-shrinking --zoom %SCALE% %SRC% %DST%";
  c.filterIndex = 0;
  // The workshop edition until install_type.ini says otherwise.
  c.edition = 1;
  c.autoSendDisallowed = false;
  // The programs' places as the maker's installer records them.
  c.calendarInstallFolder = FileSystemsReady() ? ReadRegistryText("Agendix", "InstallPath", "") : "";
  // Before the file systems are ready both folders stay empty, so the bare program names below are
  // used.
  c.timerInstallFolder = FileSystemsReady() ? ReadRegistryText("Tikomer", "InstallPath", "") : "";
  // Without a recorded installation folder only the program's name is left.
  c.calend = c.calendarInstallFolder.empty() ? "agendix" : c.calendarInstallFolder + "/agendix";
  c.timer = c.timerInstallFolder.empty() ? "tikomer" : c.timerInstallFolder + "/tikomer";
}

// Expects a TConfig already holding defaults: no field is reset here, and every reader keeps the
// field's value when its key is absent.
void LoadConfig(TConfig& c) {
  // A pipe or a device in the settings' place is not read (it could block
  // for ever), and the user hears why the defaults apply.
  if (FileSystemsReady()) {
    struct stat st {};
    const std::string path = IniPath();
    // A failed stat, as when the file does not exist yet, is not reported; only an existing entry
    // that is not a regular file is.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      LogError("Soubor " + path + " není obyčejný soubor; nastavení z něj nelze načíst a platí výchozí hodnoty.", true);
  }
  TIniFile ini = LoadIni(kIniName);
  std::vector<std::string> outOfRange;
  TReader r{ini, &outOfRange};
  // Every listed key is read before reporting, so one message can name every rejected value.
  EveryKey(r, c);
  if (!outOfRange.empty()) {
    std::string text = "Některé hodnoty v souboru garvconf.ini jsou mimo povolený rozsah; platí pro ně výchozí hodnoty:";
    for (const std::string& line : outOfRange) text += "\n" + line;
    LogError(text, true);
  }
  // SaveConfig does not write these keys, so they keep whatever value the file holds.
  r.Int("updates", "lastupdate", c.lastupdate);
  r.Int("backup", "lastbackup", c.lastbackup);
  r.Text("backup", "dstFolder", c.dstFolder);
  r.Text("attachments", "attachpath", c.attachpath);
  r.Int("custom", "columnMask", c.columnMask);
  c.columnMask |= 2;  // the second column is always shown
  // The whole section in file order replaces the field; a missing section gives an empty list.
  c.frequentactions = ini.Section("frequentactions");
  // Global IDs are made with the installation's own name once it has one.
  if (const std::string name = ini.Get("installation", "name", ""); ValidInstallationName(name)) c.userName = name;
  TIniFile type = LoadIni("install_type.ini");
  // A missing file or an empty key gives 1, the workshop edition.
  c.edition = ParseIniInteger(type.Get("InstallType", "Type", ""), 1);
  // Before the file systems are ready the flag keeps its current value.
  if (FileSystemsReady()) c.autoSendDisallowed = ReadRegistryInteger(kRegistryKey, "autoSendDisallowed", 0) != 0;
  // Rounding and currency are published only after every key has been read.
  ApplyConfig(c);
}

bool SaveConfig(const TConfig& c) {
  if (!FileSystemsReady()) return false;
  // The registry value is written before the file and whether or not the file write then succeeds.
  WriteRegistryInteger(kRegistryKey, "autoSendDisallowed", c.autoSendDisallowed ? 1 : 0);
  // Every key we do not write stays as it is.
  return UpdateIniFile(IniPath(), [&c](TIniFile& ini) {
    TWriter w{ini};
    // Writes the same keys that LoadConfig reads through EveryKey, each in its file form.
    EveryKey(w, c);
  });
}

// SaveConfig does not call this, so a changed rounding or currency is published only when this is
// called.
void ApplyConfig(const TConfig& c) {
  SetPriceRounding(TPriceRounding{c.invoicerounding, c.roundto});
  SetCurrencyText(c.currency);
}

// Parses the whole file on every call; before the file systems are ready it returns the fallback.
std::string ReadIniText(const std::string& section, const std::string& key, const std::string& fallback) {
  return LoadIni(kIniName).Get(section, key, fallback);
}

std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& section) {
  return LoadIni(kIniName).Section(section);
}

// False before the file systems are ready; otherwise the file is reloaded, the one key changed and
// the whole file saved, with every other line kept.
bool WriteIniText(const std::string& section, const std::string& key, const std::string& value) {
  if (!FileSystemsReady()) return false;
  return UpdateIniFile(IniPath(), [&](TIniFile& ini) { ini.Set(section, key, value); });
}

// A missing key or an empty value gives fallback; a stored 12 gives 12, a stored "14 dní" gives
// 14.
int ReadCustomInteger(const std::string& key, int fallback) {
  return ParseIniInteger(ReadIniText("custom", key, ""), fallback);
}

bool WriteCustomInteger(const std::string& key, int value) { return WriteIniText("custom", key, DotInteger(value)); }

// Reads the process-wide settings, so it answers false, the workshop edition, until LoadConfig has
// read install_type.ini.
bool IsCustomerEdition() { return Config().edition == 0; }

double SettingsNumber(const std::string& text) { return ParseNumber(text, 0); }

// An empty, zero or negative field gives the smallest step, 0.0001, so a zero step is never
// returned.
double RoundingStepFromText(const std::string& text) { return std::max(0.0001, SettingsNumber(text)); }

int SettingsInteger(const std::string& text) {
  double v = std::round(SettingsNumber(text));
  // Written as negations so that a NaN also fails the first test and gives INT_MIN; "2,6" rounds
  // to 3, and a number beyond int is clamped to INT_MIN or INT_MAX.
  if (!(v > INT_MIN)) return INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// Removes every key of the section and writes `entries` in their place, keeping the section's
// comments and every other section.
bool WriteIniSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!FileSystemsReady()) return false;
  return UpdateIniFile(IniPath(), [&](TIniFile& ini) { ini.ReplaceSection(section, entries); });
}

void EnsureInstallationName(TConfig& config) {
  // Before the file systems are ready userName is left as it is.
  if (!FileSystemsReady()) return;
  config.userName = EnsureInstallationName(GetVirtualFS().GetRealPath("garvconf.ini"));
}
