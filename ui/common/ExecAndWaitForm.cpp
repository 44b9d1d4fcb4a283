/*
 * Shows a modal window while a spawned program runs. WaitFor starts a 100 ms timer and enters the
 * window's event loop. Each tick polls the program and accepts the window once it has ended, and
 * WaitFor then polls once more to report whether it finished.
 */
#include "ui/common/ExecAndWaitForm.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

TfExecAndWait::TfExecAndWait(QWidget* parent) : QDialog(parent) {
  setObjectName("TfExecAndWait");
  setWindowTitle(QString::fromUtf8("Informace"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromUtf8("Čekám na ukončení externí aplikace..."), this);
  label->setMargin(16);
  layout->addWidget(label);
  ProcessCheckTimer.setInterval(100);
  connect(&ProcessCheckTimer, &QTimer::timeout, this, &TfExecAndWait::ProcessCheckTimerTimer);
}

bool TfExecAndWait::WaitFor(TSpawnedProgram& program) {
  program_ = &program;
  // A program that has already ended needs no window.
  if (program.Poll()) return true;
  ProcessCheckTimer.start();
  exec();
  ProcessCheckTimer.stop();
  program_ = nullptr;
  // Polled again because closing the window also ends exec() while the program may still be
  // running.
  return program.Poll();
}

void TfExecAndWait::ProcessCheckTimerTimer() {
  if (!program_ || program_->Poll()) {
    ProcessCheckTimer.stop();
    accept();
  }
}

TProgramRun TQtProgramRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& folder, bool wait) {
  return StartProgram(program, arguments, folder, wait, [](TSpawnedProgram& p) {
    TfExecAndWait window(QApplication::activeWindow());
    window.WaitFor(p);
  });
}
