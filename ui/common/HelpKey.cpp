/*
 * Opens pages of the user guide on F1. One application-wide event filter catches the key.
 * HelpFileOf walks from the window up through its parents' windows, taking first a per-window
 * property and then the class table. OpenHelpPage turns the file into a local file address with a
 * topic fragment and hands it to the desktop.
 */
#include "ui/common/HelpKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

#include "settings/Desktop.h"
#include "shell/Help.h"
#include "storage/Notifier.h"

// Looked up by the exact class name that metaObject reports; an entry with an empty file makes the
// lookup go on to the owning window.
const std::vector<std::pair<std::string, std::string>>& WindowHelpPages() {
  static const std::vector<std::pair<std::string, std::string>> pages = {
      {"THlavniForm", "index.html"},
      {"TAboutForm", "index.html"},
      {"TAutoForm", "autoform.html"},
      {"TStkForm", "autoform.html#stk"},
      // Helper windows with "" take the page of the window they belong to.
      {"TfSelectItems", ""},
      {"TZmenaForm", ""},
      {"TPridatForm", "addrecord.html"},
      {"TTemplateSaveDialog", "addrecord.html#sablony"},
      {"TfActionTemplates", "addrecord.html#sablony"},
      {"TfIcons", "chooseicon.html"},
      {"TNovyForm", "vehicle.html"},
      {"TcarInfoForm", "vehicle.html#objednat"},
      {"TfRefueling", "refueling.html"},
      {"TfTrip", "refueling.html#cesta"},
      {"TblizkoForm", "reminders.html"},
      {"TRecordSearchForm", "search.html"},
      {"TcontactsForm", "contacts.html"},
      {"TcontactDetail", "contacts.html#kontakt"},
      {"TfConfig", "settings.html"},
      {"TServerConnectionForm", "settings.html#server"},
      {"TfServerImport", "settings.html#server"},
      {"TfInvoice", "invoice.html"},
      {"TfInvoiceList", "invoice.html#seznam"},
      {"TfContract", "contract.html"},
      {"TfReceipt", "contract.html#prijmovy"},
      {"TfExecAndWait", ""},
      {"TfEmailEditor", "sending.html#email"},
      {"TfBrowserProgress", ""},
      {"TfCgarvFile", "sending.html#prijem"},
      {"TfBackup", "backup.html"},
      {"TfCompression", ""},
      {"TfImportSheet", "import.html"},
      {"TfAttachments", "attachments.html"},
      {"TfAttachFileMode", ""},
      {"TfCarModels", "addtocardb.html"},
      {"TFAddManuf", "addtocardb.html#manuf"},
      {"TFaddModel", "addtocardb.html#model"},
      {"TFaddEngine", "addtocardb.html#engine"},
      {"TfVINmanager", "vinmanager.html"},
      {"TfStatDaily", "statistics.html"},
      {"TfStatDailySetup", "statistics.html"},
      {"TfStatCars", "statistics.html#vozidla"},
      {"TfStatCarsSetup", "statistics.html#vozidla"},
  };
  return pages;
}

namespace {

constexpr const char* kHelpFileProperty = "garvelHelpFile";

}  // namespace

void InstallHelpKey(QWidget* window, const std::string& helpFile) {
  window->setProperty(kHelpFileProperty, QString::fromStdString(helpFile));
}

std::string HelpFileOf(const QWidget* window) {
  // Each step moves to the top-level window of the parent, so child widgets are skipped, and the
  // loop ends at a window with no parent. Example: a TZmenaForm parented in a TAutoForm finds its
  // own entry empty, then takes "autoform.html".
  for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    const QString own = w->property(kHelpFileProperty).toString();
    if (!own.isEmpty()) return own.toStdString();
    const std::string name = w->metaObject()->className();
    for (const auto& [windowClass, file] : WindowHelpPages())
      if (windowClass == name && !file.empty()) return file;
  }
  return kHelpContents;
}

namespace {

class THelpKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only an unmodified F1 sent to a widget is taken; Shift+F1 and other keys pass on untouched.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
      return false;
    // Held down, the key opens the page once.
    if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) return true;
    // The page is chosen by the top-level window of the widget the key was sent to.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    try {
      OpenHelpPage(HelpFileOf(window));
    } catch (...) {
      // A key press must never take the program down.
    }
    // Returning true consumes the key, so no widget sees it and each press opens the page once.
    return true;
  }
};

}  // namespace

void InstallHelpKeys(QApplication& app) {
  // The static pointer makes a second call do nothing, so only one filter is installed; the
  // application owns it.
  static THelpKeyFilter* filter = nullptr;
  if (filter) return;
  filter = new THelpKeyFilter(&app);
  app.installEventFilter(filter);
}

void OpenHelpPage(const std::string& helpFile) {
  const THelpPage page = FindHelpPage(helpFile);
  if (page.path.empty()) {
    ShowMessage("Chyba", "Nápověda není k dispozici.", TMsgIcon::Error);
    return;
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.path));
  // The topic becomes the address's fragment, the part after "#".
  if (!page.topic.empty()) url.setFragment(QString::fromStdString(page.topic));
  // Encoded here because OpenUrl expects an address that is already encoded.
  const std::string address = url.toEncoded().toStdString();
  if (!GetDesktop().OpenUrl(address))
    ShowMessage("Chyba", "Nápovědu \"" + page.path + "\" se nepodařilo otevřít. Je nainstalován webový prohlížeč?",
                TMsgIcon::Error);
}
