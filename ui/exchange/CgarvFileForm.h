#pragma once
// TfCgarvFile ("Zpracování datového souboru"): the changes a received
// exchange file would make, in six lists of check boxes, with the focused
// item's caption in full below. "&Přenést" takes the ticked changes over,
// "&Storno" none.

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <memory>

#include "exchange/ExchangeChanges.h"

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;

class TfCgarvFile : public QDialog {
  Q_OBJECT

 public:
  explicit TfCgarvFile(QWidget* parent = nullptr);

  // Fills the lists from `changes` (changed items unticked, new ones
  // ticked), shows the window modally and, on "Přenést", copies the ticks
  // back. True for "Přenést".
  bool Choose(TExchangeChanges& changes);

  QListWidget* List(int list) { return lists_[static_cast<size_t>(list)]; }
  QPlainTextEdit* Description() { return mDescription_; }
  QPushButton* ApplyButton() { return sbApply_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(const TExchangeChanges& changes);
  void ShowItem(QListWidgetItem* item);

  std::array<QListWidget*, kExchangeListCount> lists_{};
  const TExchangeChanges* shown_ = nullptr;  // while the window shows them
  QPlainTextEdit* mDescription_;
  QPushButton* sbApply_;
};

// The one window, made on first use; shown with `parent` in front.
bool ChooseExchangeChanges(TExchangeChanges& changes, QWidget* parent);

// The window over the writing of the chosen changes: "Přenáším změny…" with
// a bar and "Storno". It appears once writing takes a moment and goes at the
// end; the window loop runs a few times a second, not at every record.
class TExchangeApplyProgress {
 public:
  explicit TExchangeApplyProgress(QWidget* parent);
  ~TExchangeApplyProgress();
  // A TExchangeProgress: false once "Storno" was pressed.
  bool Step(size_t done, size_t total);
  QProgressDialog* Dialog() { return dialog_.get(); }

 private:
  QWidget* parent_;
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer sinceEvents_;
};
