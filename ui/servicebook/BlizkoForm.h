#pragma once
// "Upozornění": the reminders window. It lists planned services and orders
// falling due around today, or the unpaid jobs, and from there opens a
// vehicle's records, ignores reminders and mails customers. Not modal, so a
// records window opened from it can be worked in while it stays open.

#include <QDialog>
#include <exception>
#include <vector>

#include "servicebook/ReminderServices.h"
#include "servicebook/Reminders.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TReminderListModel;
struct TStoreSet;

class TblizkoForm : public QDialog {
  Q_OBJECT

 public:
  TblizkoForm(TStoreSet& stores, QWidget* parent = nullptr);

  void SetServices(TReminderServices services) { services_ = std::move(services); }

  // "Plánovaný servis": scans and shows the window when there is a row or
  // `showEmpty` is set. True when shown.
  bool ShowPlanned(int daysBack, int daysAhead, bool showEmpty);
  // "Nezaplacené zakázky", under the same rule.
  bool ShowUnpaid(bool showEmpty);
  // Scans again when the window shows the unpaid jobs (a record's paid
  // state was changed elsewhere); otherwise nothing.
  void RefreshUnpaid();
  // Scans the shown view again (another seat saved records); the rows
  // checked and the one selected stay so where they are still listed.
  // Nothing when the window is not shown.
  void Rescan();
  // Runs the events until the window is closed (start-up shows the views one
  // after the other); returns at once when it is not shown.
  void WaitUntilClosed();

  // Commands, also for tests.
  void btnIgnoreClick();
  void btnSendMailClick();
  void CheckAll(bool checked);
  void OpenSelectedVehicle();

  const std::vector<TReminderRow>& Rows() const;
  QTableView* List() const { return list_; }
  TReminderListModel* Model() const { return model_; }
  QComboBox* IntervalBox() const { return interval_; }
  QPushButton* IgnoreButton() const { return ignore_; }
  QPushButton* SendButton() const { return send_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Scan(TReminderView view, int daysBack, int daysAhead);
  void Fill(std::vector<TReminderRow> rows);
  bool Present(bool showEmpty);
  void cbIntervalChange(int index);
  std::vector<size_t> MarkedRows() const;
  void RemoveRows(const std::vector<size_t>& rows);

  TStoreSet& stores_;
  TReminderServices services_;
  TReminderView view_ = TReminderView::Planned;
  int daysBack_ = 0;
  int daysAhead_ = 0;
  bool settingInterval_ = false;  // the window itself sets the interval box
  // A command runs on the rows; a rescan asked for meanwhile waits for it.
  bool acting_ = false;
  bool rescanWanted_ = false;
  struct TActing {
    explicit TActing(TblizkoForm& f) : form(f) { form.acting_ = true; }
    ~TActing() {
      form.acting_ = false;
      // Not from a destructor that runs while an exception unwinds: the
      // next change of another seat rescans then.
      if (std::uncaught_exceptions() == 0) form.RescanIfWanted();
    }
    TblizkoForm& form;
  };
  void RescanIfWanted();

  QTableView* list_ = nullptr;
  TReminderListModel* model_ = nullptr;
  QLabel* intervalLabel_ = nullptr;
  QComboBox* interval_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* ignore_ = nullptr;
  QPushButton* send_ = nullptr;
};
