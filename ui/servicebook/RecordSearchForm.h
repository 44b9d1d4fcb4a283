#pragma once
// "Hledat v záznamech": one box searching the records of every vehicle as
// the user types. The index is read once (with progress and Storno) and kept
// current by the record store; searches run on a worker thread, and a newer
// keystroke or filter cancels the search still running.

#include <QDialog>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "servicebook/RecordSearch.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class TRecordSearchModel;
struct TStoreSet;

class TRecordSearchForm : public QDialog {
  Q_OBJECT

 public:
  // The rows shown at most; more matches ask for more words.
  static constexpr size_t kShownRows = 5000;

  TRecordSearchForm(TStoreSet& stores, TVatSettings vat, QWidget* parent = nullptr);
  ~TRecordSearchForm() override;

  // Reads the index on first use (false when the user stopped it), reads the
  // vehicles again and shows the window with the box focused.
  bool Open();

  // Enter or a double click on a row.
  std::function<void(int32_t carID, int32_t recordID)> openRecord;

  QLineEdit* SearchBox() { return search_; }
  QComboBox* KindBox() { return kind_; }
  QCheckBox* PeriodBox() { return period_; }
  QDateEdit* FromBox() { return from_; }
  QDateEdit* ToBox() { return to_; }
  QCheckBox* ArchivedBox() { return archived_; }
  QTableView* Table() { return table_; }
  QLabel* StatusLabel() { return status_; }
  // A search waits for the pause in typing or runs.
  bool Searching() const;

 signals:
  // The latest search has delivered all its rows.
  void searchFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartSearch();
  void OpenCurrent();
  void WorkerLoop();

  TStoreSet& stores_;
  std::unique_ptr<TRecordSearchIndex> index_;
  bool listening_ = false;
  QLineEdit* search_;
  QComboBox* kind_;
  QCheckBox* period_;
  QDateEdit* from_;
  QDateEdit* to_;
  QCheckBox* archived_;
  QTableView* table_;
  TRecordSearchModel* model_;
  QLabel* status_;
  QTimer* typingPause_;
  bool searching_ = false;

  // The worker: one search at a time; a new job cancels the running one.
  std::thread worker_;
  std::mutex jobMutex_;
  std::condition_variable jobReady_;
  bool quit_ = false;
  bool hasJob_ = false;
  TRecordSearchFilter job_;
  long jobNumber_ = 0;  // of the latest job; rows of older ones are dropped
  std::shared_ptr<std::atomic<bool>> cancelRunning_;
};
