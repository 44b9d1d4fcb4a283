#pragma once
// The history panel of the contact window: the customer's vehicles (plate,
// make and model, last service) and, for the selected vehicle or all of
// them, the performed jobs and the documents, unpaid jobs marked, with the
// sums below. A double click on a job or document (or a vehicle) asks for
// its records window through `openRequested`. The figures come from the
// core (CustomerHistory.h).

#include <QWidget>
#include <cstdint>

#include "servicebook/CustomerHistory.h"

class QLabel;
class QTabWidget;
class QTableView;
class THistoryRowsModel;

class TCustomerHistoryPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TCustomerHistoryPanel(QWidget* parent = nullptr);

  void SetHistory(TCustomerHistory history);
  void Clear() { SetHistory({}); }
  // The vehicle whose jobs and documents are shown, -1 for all.
  void SelectVehicle(int32_t vehicleID);
  int32_t SelectedVehicle() const { return vehicle_; }

  // Whether double clicks open records windows (not while the contact list
  // chooses an owner: closing it would choose).
  void SetOpensRecords(bool opens) { opensRecords_ = opens; }

  // For tests and the window.
  const TCustomerHistory& History() const { return history_; }
  QTableView* Vehicles() const { return vehicles_; }
  QTableView* Jobs() const { return jobs_; }
  QTableView* Documents() const { return documents_; }
  QTabWidget* Tabs() const { return tabs_; }
  QLabel* TotalsLabel() const { return totals_; }
  // Shown rows: the jobs and documents of the selected vehicle, in order.
  int JobRowCount() const;
  int DocumentRowCount() const;
  // Asks to open the records window of the row (as a double click does).
  void OpenJobRow(int row);
  void OpenDocumentRow(int row);

 signals:
  // recordID -1: the vehicle's records window without a record to select.
  void openRequested(int32_t vehicleID, int32_t recordID);

 private:
  void FillRows();
  void VehicleRowChanged();

  TCustomerHistory history_;
  int32_t vehicle_ = -1;
  bool opensRecords_ = true;
  std::vector<size_t> jobRows_, documentRows_;  // indices into the history
  QTableView *vehicles_, *jobs_, *documents_;
  THistoryRowsModel *vehicleModel_, *jobModel_, *documentModel_;
  QTabWidget* tabs_;
  QLabel* totals_;
};
