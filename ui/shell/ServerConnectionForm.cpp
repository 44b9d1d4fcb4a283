/*
 * Edits where a data folder keeps its stores and the PostgreSQL login, in a modal dialog:
 * initialize fills the fields, save reads them back, and accept refuses a server login that
 * ServerLoginProblem rejects. "Vyzkoušet" runs the injected tester on a worker thread with a
 * connection text built from the fields, and that thread queues TestFinished back to the window;
 * running_ keeps a second trial from starting meanwhile. UpdateEnabled alone decides which
 * controls can be used, and each change of state (radio toggle, hidden choice, trial start and
 * end) calls it.
 */
#include "ui/shell/ServerConnectionForm.h"

#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "storage/Notifier.h"
#include "ui/common/SlotGuard.h"

namespace {

// Conversions between the core's std::string and Qt text, used for every field in both directions.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

TServerConnectionForm::TServerConnectionForm(TConnectionTester tester, QWidget* parent)
    : QDialog(parent), tester_(std::move(tester)) {
  setWindowTitle(QString::fromUtf8("Připojení k serveru"));
  auto* layout = new QVBoxLayout(this);
  auto* where = new QGroupBox(QString::fromUtf8(" Umístění dat "), this);
  auto* whereLayout = new QVBoxLayout(where);
  files_ = new QRadioButton(QString::fromUtf8("&Soubory v datové složce (jeden počítač)"), where);
  server_ = new QRadioButton(QString::fromUtf8("&Databázový server PostgreSQL (více pracovišť)"), where);
  files_->setChecked(true);
  whereLayout->addWidget(files_);
  whereLayout->addWidget(server_);
  layout->addWidget(where);
  engineGroup_ = where;

  auto* connection = new QGroupBox(QString::fromUtf8(" Připojení "), this);
  auto* form = new QFormLayout(connection);
  // Every login field is made the same way: an object name to find it by, at most 255 characters
  // and a captioned row in the form; the port then narrows its limit to five digits.
  auto edit = [&](const char* name, const char* caption) {
    auto* e = new QLineEdit(connection);
    e->setObjectName(name);
    e->setMaxLength(255);
    form->addRow(QString::fromUtf8(caption), e);
    return e;
  };
  host_ = edit("host", "Ser&ver:");
  host_->setPlaceholderText(QString::fromUtf8("název nebo adresa počítače se serverem; prázdné: tento počítač"));
  port_ = edit("port", "&Port:");
  port_->setPlaceholderText("5432");
  port_->setMaxLength(5);
  database_ = edit("database", "Data&báze:");
  user_ = edit("user", "&Uživatel:");
  user_->setPlaceholderText(QString::fromUtf8("prázdné: přihlašovací jméno v systému"));
  password_ = edit("password", "&Heslo:");
  password_->setEchoMode(QLineEdit::Password);
  password_->setPlaceholderText(QString::fromUtf8("prázdné: heslo ze souboru ~/.pgpass"));
  auto* note = new QLabel(QString::fromUtf8("Heslo zadané zde se uloží do nastavení datové složky. Bezpečnější je "
                                            "nechat pole prázdné a heslo uložit do souboru ~/.pgpass."),
                          connection);
  note->setWordWrap(true);
  form->addRow(note);
  test_ = new QPushButton(QString::fromUtf8("&Vyzkoušet"), connection);
  status_ = new QLabel(connection);
  status_->setObjectName("status");
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);  // the server's reason is not ours to render
  auto* testRow = new QHBoxLayout;
  testRow->addWidget(test_);
  testRow->addWidget(status_, 1);
  form->addRow(testRow);
  layout->addWidget(connection);
  layout->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Storno");
  connect(buttons, &QDialogButtonBox::accepted, this, &TServerConnectionForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Enabling follows the server choice only; checking files_ unchecks server_, which emits toggled
  // too, so this one connection covers both buttons.
  connect(server_, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
  connect(test_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnTestClick(); }); });
  // Run once here so the fields start disabled, matching the files choice checked above.
  UpdateEnabled();
  resize(560, sizeHint().height());
}

// A trial still under way holds a pointer to this window, so its thread must end before the
// widgets go.
TServerConnectionForm::~TServerConnectionForm() {
  if (worker_.joinable()) worker_.join();
}

// Forcing the server choice before hiding it means save then reports TStoreEngine::Server and
// accept checks the login.
void TServerConnectionForm::HideEngineChoice() {
  server_->setChecked(true);
  engineGroup_->hide();
  UpdateEnabled();
}

void TServerConnectionForm::initialize(TStoreEngine engine, const TServerLogin& login) {
  (engine == TStoreEngine::Server ? server_ : files_)->setChecked(true);
  host_->setText(Q(login.host));
  port_->setText(Q(login.port));
  database_->setText(Q(login.database));
  user_->setText(Q(login.user));
  password_->setText(Q(login.password));
  // A status left from an earlier trial would describe other fields.
  status_->clear();
  UpdateEnabled();
}

TServerLogin TServerConnectionForm::Fields() const {
  TServerLogin login;
  // Blanks around host, port, database and user are dropped, so " db " is stored as "db".
  login.host = S(host_->text().trimmed());
  login.port = S(port_->text().trimmed());
  login.database = S(database_->text().trimmed());
  login.user = S(user_->text().trimmed());
  login.password = S(password_->text());  // blanks may belong to a password
  return login;
}

void TServerConnectionForm::save(TStoreEngine& engine, TServerLogin& login) const {
  engine = server_->isChecked() ? TStoreEngine::Server : TStoreEngine::Files;
  login = Fields();
}

// The table is searched in order and the first quoted name found wins, so a problem naming both
// „Server“ and „Port“ focuses the host. Without a quoted name, a lowercase „databáze“ or a bare
// „Port“ still picks its field, and anything else falls back to the host.
QLineEdit* TServerConnectionForm::FieldNamed(const std::string& problem) const {
  // The problem names its field in „…“; put the cursor there.
  const std::pair<const char*, QLineEdit*> fields[] = {{"„Server“", host_},   {"„Port“", port_},
                                                       {"„Databáze“", database_}, {"„Uživatel“", user_},
                                                       {"„Heslo“", password_}};
  for (const auto& [name, edit] : fields)
    if (problem.find(name) != std::string::npos) return edit;
  if (problem.find("databáze") != std::string::npos) return database_;
  if (problem.find("Port") != std::string::npos) return port_;
  return host_;
}

void TServerConnectionForm::accept() {
  // With files chosen nothing is checked; the login fields are kept as typed, whatever they hold.
  if (server_->isChecked()) {
    const std::string problem = ServerLoginProblem(Fields());
    if (!problem.empty()) {
      ShowError(problem);
      QLineEdit* edit = FieldNamed(problem);
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  QDialog::accept();
}

void TServerConnectionForm::UpdateEnabled() {
  const bool server = server_->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(host_), static_cast<QWidget*>(port_), static_cast<QWidget*>(database_),
                     static_cast<QWidget*>(user_), static_cast<QWidget*>(password_)})
    w->setEnabled(server);
  // The tester is a std::function: an empty one leaves the button disabled even with the server
  // chosen, and btnTestClick checks the same again.
  test_->setEnabled(server && !running_ && tester_);
}

void TServerConnectionForm::btnTestClick() {
  if (running_ || !tester_) return;
  const TServerLogin login = Fields();
  // Invalid fields are reported in the status line only, without a message box and without
  // starting a thread.
  if (const std::string problem = ServerLoginProblem(login); !problem.empty()) {
    status_->setText(Q(problem));
    return;
  }
  // Once running_ is false the previous thread has only its end left, but it must be joined before
  // worker_ is assigned again, since assigning over a joinable std::thread terminates the program.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  // Kept in a member so that the answer, which comes later, names the server that was tried even
  // if the fields were edited meanwhile.
  testedName_ = ServerDisplayName(login);
  status_->setText(QString::fromUtf8("Zkouším připojení k serveru %1…").arg(Q(testedName_)));
  UpdateEnabled();
  // The connection text with the password lives only in this thread's copy.
  worker_ = std::thread([this, tester = tester_, conninfo = ConnInfoText(login, true)] {
    // Any exception from the tester becomes the reason, so the thread always queues exactly one
    // answer.
    std::string reason;
    try {
      reason = tester(conninfo);
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
      reason = "neznámá chyba";
    }
    // The window outlives this thread (its destructor joins it); a queued
    // call still waiting when the window goes is dropped with it.
    QMetaObject::invokeMethod(this, [this, reason] { TestFinished(reason); }, Qt::QueuedConnection);
  });
}

// Runs on the window's thread through the queued call; an empty reason means the connection was
// made.
void TServerConnectionForm::TestFinished(const std::string& reason) {
  running_ = false;
  UpdateEnabled();
  if (reason.empty()) {
    status_->setText(QString::fromUtf8("Připojení k serveru %1 se podařilo.").arg(Q(testedName_)));
  } else {
    status_->setText(QString::fromUtf8("Připojení se nepodařilo."));
    // Closed meanwhile: the answer came too late to matter.
    if (!isVisible()) return;
    ShowMessage("Chyba", "Nepodařilo se připojit k serveru " + testedName_ + ".\n\nDůvod: " + reason, TMsgIcon::Error);
  }
}
