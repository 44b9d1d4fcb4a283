#pragma once
// The register of a document folder (`TfInvoiceList`): every stored document
// with its number, date and description, filtered by a range of months. The
// documents are read once when the window opens; the filter works on what
// was read. Invoices and simplified tax documents also show the customer,
// the plate, the payment method, the total to pay and whether the record is
// paid, with the sum of what is listed; their records can be marked paid or
// unpaid from here.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "documents/DocumentRegister.h"
#include "documents/DocumentStore.h"
#include "servicebook/ReminderServices.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
struct TStoreSet;

enum TDocumentListColumn {
  dlcNumber,
  dlcDate,
  dlcCustomer,
  dlcPlate,
  dlcPayment,
  dlcTotal,
  dlcPaid,
  dlcLabel,
  dlcColumnCount
};

// The shown rows of a register, sortable by every column.
class TDocumentListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDocumentListModel(QObject* parent) : QAbstractTableModel(parent) {}
  void SetRows(const std::vector<TDocumentRow>* rows, std::vector<size_t> shown);
  const TDocumentRow* Row(int index) const;
  const std::vector<size_t>& Shown() const { return shown_; }
  // The rows' values changed: shown again, sorted again.
  void RowsChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  const std::vector<TDocumentRow>* rows_ = nullptr;
  std::vector<size_t> shown_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// What the register needs from the program: the stores (for the paid
// state of the records), the records windows (which hold records in memory)
// and whom to tell that a paid state changed. Without stores the register
// lists the documents only.
// Every member has its default, so that a caller names only what it gives.
struct TDocumentListContext {
  TStoreSet* stores = nullptr;
  TReminderServices services = {};
  std::function<void()> paidChanged = {};
  // The folder for ISDOC files (real path; empty: cancelled). Empty: the
  // folder dialog.
  std::function<std::string(QWidget* parent, const std::string& last)> chooseFolder = {};
};

class TfInvoiceList : public QDialog {
  Q_OBJECT

 public:
  explicit TfInvoiceList(QWidget* parent = nullptr) : TfInvoiceList(TDocumentListContext{}, parent) {}
  TfInvoiceList(TDocumentListContext context, QWidget* parent);

  // Reads the folder's documents and shows this year's; a document that
  // cannot be read is named in a message.
  void Fill(const std::string& folder, const std::string& caption);
  TDocumentListModel& Model() { return model_; }
  QComboBox* FromBox() const { return cbFrom_; }
  QComboBox* ToBox() const { return cbTo_; }
  QTreeView* List() const { return lvInvoices_; }
  QLabel* SumLabel() const { return lbSum_; }
  const TDocumentListContext& Context() const { return context_; }

  // The list commands, for the menu, the keys and tests.
  void OpenSelected();
  void DeleteSelected();
  // Marks the records of the selected documents paid or unpaid; what could
  // not be marked is named with the reason.
  void MarkSelected(bool paid);
  // "Exportovat ISDOC…": the selected documents, or every listed one when
  // none is selected, as ISDOC files into a chosen folder, with progress and
  // "Storno"; then what was saved and what was refused, and why.
  void ExportIsdocFiles();

 private:
  void ApplyFilter();
  void ShowSum();
  void UpdateCommands();
  std::vector<int> SelectedRows() const;

  TDocumentListContext context_;
  TDocumentRegister register_;
  std::vector<TMonthEntry> months_;
  bool moneyColumns_ = false;
  TDocumentKind kind_ = TDocumentKind::Invoice;
  std::string isdocFolder_;  // the last one chosen
  TDocumentListModel model_;
  QTreeView* lvInvoices_;
  QComboBox *cbFrom_, *cbTo_;
  QLabel* lbSum_;
  QMenu* popup_;
  QAction *miDelete_, *miPaid_, *miUnpaid_;
  QPushButton *btnPaid_, *btnUnpaid_, *btnIsdoc_, *btnClose_;
};

// The program's register window, made once by the program; without one a
// window is made for the call.
void SetDocumentListWindow(TfInvoiceList* window);
// Fills and shows the register of the folder. Over a modal window
// (`modalOver`) it is shown modally on top of it, else on its own.
void OpenDocumentList(const std::string& folder, const std::string& caption, QWidget* modalOver = nullptr);
