#pragma once
// "Převést data na server…": loads a data folder's stores into an empty
// database on the server (the core's ImportFolderToServer), with progress
// and "Storno", and offers to let this folder work on the server from the
// next start.

#include <QDialog>
#include <string>

#include "settings/ServerSettings.h"
#include "ui/shell/ServerConnectionForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfServerImport : public QDialog {
  Q_OBJECT

 public:
  // `ownFolder` is the folder the program has open (the default source);
  // `login` the connection to start from.
  TfServerImport(const std::string& ownFolder, const TServerLogin& login, TConnectionTester tester,
                 QWidget* parent = nullptr);

  QLineEdit* Folder() { return folder_; }
  QPushButton* StartButton() { return start_; }
  QCheckBox* SwitchBox() { return switch_; }
  QPlainTextEdit* Log() { return log_; }
  const TServerLogin& Login() const { return login_; }
  // After a successful transfer with "Pracovat s daty na serveru" checked.
  bool SwitchRequested() const { return switchRequested_; }

 protected:
  void reject() override;  // Esc and the close box stop a transfer first

 private:
  void btnStartClick();
  void btnConnectionClick();
  void ShowServer();

  std::string ownFolder_;
  TServerLogin login_;
  TConnectionTester tester_;
  QLineEdit* folder_;
  QLabel* server_;
  QPushButton* connection_;
  QProgressBar* bar_;
  QPlainTextEdit* log_;
  QCheckBox* switch_;
  QPushButton* start_;
  QPushButton* close_;
  bool running_ = false;
  bool cancel_ = false;
  bool switchRequested_ = false;
};

// The window over the program's own data folder; when the user lets the
// folder work on the server, the settings are changed and saved, and the
// result is true.
bool RunServerImportWindow(QWidget* parent);
