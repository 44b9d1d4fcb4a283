#pragma once
// "Připojení k serveru…": where the data folder keeps its stores (its own
// files or a PostgreSQL server) and the connection to the server, with
// "Vyzkoušet" to try it before the settings are saved.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "settings/ServerSettings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Tries a connection with `conninfo`: "" when it was made, otherwise the
// reason. Runs on a worker thread, so it must not touch windows.
using TConnectionTester = std::function<std::string(const std::string& conninfo)>;

class TServerConnectionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TServerConnectionForm(TConnectionTester tester, QWidget* parent = nullptr);
  // Waits for a trial still under way (at most the connection's time limit).
  ~TServerConnectionForm() override;

  void initialize(TStoreEngine engine, const TServerLogin& login);
  void save(TStoreEngine& engine, TServerLogin& login) const;
  // With the server chosen, refuses fields that cannot make a connection and
  // says which.
  void accept() override;

  // Only the connection: for a window that needs a server whatever the
  // folder's engine.
  void HideEngineChoice();

  QPushButton* TestButton() const { return test_; }
  bool TestRunning() const { return running_; }

 private:
  void btnTestClick();
  void TestFinished(const std::string& reason);
  void UpdateEnabled();
  TServerLogin Fields() const;
  QLineEdit* FieldNamed(const std::string& name) const;

  TConnectionTester tester_;
  QRadioButton* files_;
  QRadioButton* server_;
  QWidget* engineGroup_;
  QLineEdit* host_;
  QLineEdit* port_;
  QLineEdit* database_;
  QLineEdit* user_;
  QLineEdit* password_;
  QPushButton* test_;
  QLabel* status_;
  std::thread worker_;
  bool running_ = false;
  std::string testedName_;
};
