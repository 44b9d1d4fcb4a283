#pragma once
// "Záznamy automobilu": the service book of one vehicle. It holds a copy of
// the vehicle and all its records, keeps every change in memory and writes
// the whole set back when the user saves (at once with instant save). The
// list's rules are the core's (servicebook/RecordList.h); the other windows
// it opens come through TRecordWindowServices.

#include <QImage>
#include <QWidget>
#include <functional>

#include "servicebook/RecordList.h"
#include "servicebook/VehicleSave.h"
#include "storage/Vehicle.h"
#include "ui/servicebook/AutoFormServices.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TBackgroundTableView;
class TCustomCarDb;
class TCustomRecDb;
class TRecordListModel;

class TAutoForm : public QWidget {
  Q_OBJECT

 public:
  TAutoForm(TCustomCarDb& cars, TCustomRecDb& records, TRecordWindowServices services, QWidget* parent = nullptr);
  ~TAutoForm() override;

  // Reads the vehicle and its records and fills the window without showing
  // it. False when the vehicle cannot be read (the user has been told).
  bool Open(int32_t vehicleID);
  int32_t VehicleID() const { return vehicleID_; }
  // The caption of the window's button in the main window.
  QString ButtonCaption() const;
  void SetBackground(const QImage& picture);

  // The commands.
  void NovyZaznamClick(int32_t kind);
  void ZobrazZaznamClick();
  void BtnOdstranitClick();
  void sbEnableEditClick();
  void btnEditCommentClick();
  void sbOrderClick();
  void sbShowAttachClick();
  void sbChangeOwnerClick();
  void sbChangeOwnerInfoClick();
  void UmailClick();
  void btnPrintClick(bool selectedOnly);
  void btnTextClick();
  void tbSendClick(TSendWay way = TSendWay::Default);
  void tbSaveFileClick(bool allRecords);
  void BtnUlozitClick();
  // "Vytvořit" and "Upravit" of a document (0 job sheet, 1 receipt, 2
  // invoice, 3 simplified tax document), and "Zobrazit".
  void sbEditDocumentClick(int document);
  void sbShowDocumentClick(int document);
  void BtnStornoClick();
  // "Naplánovat STK…": a PLAN record on the next STK test's due day.
  void PlanStkClick();

  // Saves the vehicle with all its records; false (the flag kept, the user
  // told) when anything could not be stored.
  bool SaveVehicle();
  // Records to go to the owner must be stored first: asks, then saves.
  // False when the user declined or the save failed.
  bool StoreBeforeSending(bool allRecords);
  // After a change of the records or the owner: saves at once with instant
  // save, else marks the window modified.
  void DataChanged();
  // Changes a record of the window as a command would (for windows that
  // change records of an open vehicle). False when the window has no record
  // with that ID or the record was not read cleanly.
  bool ChangeRecord(int32_t recordID, const std::function<void(Tzaznam&)>& change);

  // Another seat saved this vehicle or its records. A window without
  // changes of its own shows what is stored now (the selected record and
  // the search stay); one with changes keeps them and says so in a bar with
  // "Načíst znovu" - its save then meets the conflict, never overwrites.
  void OtherSeatChanged();
  // "Načíst znovu" of that bar: what is stored now, the window's own changes
  // shown apart for copying.
  void ReloadAfterOtherSeat();

  bool Modified() const { return modified_; }
  // Why the stores refuse writes (a damaged file), "" when they do not.
  std::string WriteRefusal() const;
  // Changes not yet stored, flagged or not (vehicle data, simple-mode text).
  bool HasUnsavedChanges() const;
  const AZaznamy& Records() const { return records_; }
  const Tautomobil& Vehicle() const { return vehicle_; }
  TRecordWindowView View() const;

  // For tests and the program.
  TBackgroundTableView* List() { return list_; }
  const TRecordListModel& Rows() const { return *model_; }
  QLineEdit* SearchBox() { return search_; }
  QPlainTextEdit* DescriptionPane() { return memoPopis_; }
  QPlainTextEdit* SimpleText() { return mVehicleRecords_; }
  QLabel* KmPerYearLabel() { return kmPerYear_; }
  QLabel* WarningLabel() { return inaccurate_; }
  QLabel* DocumentLabel(int i) { return documents_[i]; }
  QLabel* DocumentCaption(int i) { return documentCaptions_[i]; }
  // "Vytvořit" (0), "Upravit" (1) and "Zobrazit" (2) of document i.
  QToolButton* DocumentButton(int i, int which) { return documentButtons_[i][which]; }
  QLabel* UnpaidLabel() { return unpaid_; }
  QLabel* OwnerNameLabel() { return ownerName_; }
  QToolButton* AddButton() { return tbAdd_; }
  QMenu* AddMenu() { return pmAdd_; }
  QAction* PlanStkAction() { return planStk_; }
  QToolButton* OpenButton() { return tbOpen_; }
  QToolButton* RemoveButton() { return tbRemove_; }
  QToolButton* PrintButton() { return tbPrint_; }
  QToolButton* TextButton() { return tbText_; }
  QToolButton* SendButton() { return tbSend_; }
  QToolButton* SaveFileButton() { return tbSaveFile_; }
  QPushButton* AttachmentsButton() { return sbShowAttach_; }
  QPushButton* SaveButton() { return sbOK_; }
  QPushButton* CancelButton() { return sbCancel_; }
  QPushButton* CloseButton() { return sbClose_; }
  QWidget* OtherSeatBar() { return otherSeatBar_; }
  QLabel* OtherSeatText() { return otherSeatText_; }
  QPushButton* OtherSeatReloadButton() { return otherSeatReload_; }
  // The record index of the selected row, -1 for none.
  int SelectedRecord() const;
  void SelectRecord(size_t index);
  // Selects the record with the stored ID, clearing the window's search when
  // it hides the record; false when the window has no such record.
  bool SelectRecordID(int32_t recordID);

  // Told after the window was closed for good (it then deletes itself),
  // when it is activated or deactivated, and when its button caption changed.
  std::function<void(TAutoForm*)> onClosed;
  std::function<void(TAutoForm*, bool active)> onActivation;
  std::function<void(TAutoForm*)> onCaptionChanged;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QGroupBox* BuildVehicleBox();
  QGroupBox* BuildOwnerBox();
  QGroupBox* BuildRecordsBox();
  void ShowVehicle();
  void ShowOwner();
  void ShowCaption();
  void FillRecordList();
  void UpdateDocuments();
  void ShowDocumentsPanel(const Tzaznam* selected);
  void edSearchChange();
  // After a DONE record was added or changed: when it is the vehicle's
  // latest STK test (and was not one of that date before), offers to plan
  // the next one.
  void OfferNextStk(size_t index, const Tzaznam* before);
  void ApplyStkPlan(const TStkChoice& choice);
  TStkRequest StkRequest() const;
  // "Car ID#" + ID + ": " + action in the trace log.
  void Trace(const std::string& action);
  // Says why nothing may be changed and is true when the stores refuse
  // writes (or the vehicle's comments could not be read).
  bool RefusedChange();
  // Runs a command; nothing it raises escapes the slot.
  void Safely(const std::function<void()>& command);
  // Another seat saved the vehicle first: reload what is stored and show
  // what the user had typed, or keep the window as it is ("Storno").
  void ResolveConflict();
  // The server went away during a save: ask, reconnect and save again as
  // long as the user wants; false when he gives up (the changes stay).
  bool RetryLostSave(TVehicleSave& outcome);
  // Reads the stored vehicle and records again, keeping the selected
  // record; asks nothing (the archive question was answered at opening).
  bool Reload();
  void ShowOtherSeatBar(const QString& text, bool offerReload);

  TCustomCarDb& cars_;
  TCustomRecDb& recordStore_;
  TRecordWindowServices services_;
  int32_t vehicleID_ = -1;
  Tautomobil vehicle_;
  AZaznamy records_;
  // What Open read (and the last save stored): what a conflict's list of
  // unsaved changes is made against, and the versions a save is checked
  // against on a server.
  Tautomobil loadedVehicle_;
  AZaznamy loadedRecords_;
  TVehicleVersions versions_;
  TContactRecord owner_;
  bool ownerKnown_ = false;
  bool modified_ = false;
  bool vehicleTouched_ = false;  // vehicle data changed without the flag
  bool simpleMode_ = false;
  bool closing_ = false;
  bool reloading_ = false;
  int acting_ = 0;                 // commands running (Safely)
  bool otherSeatWaiting_ = false;  // another seat's save, told meanwhile
  TRecordList shown_;

  QGroupBox *vehicleBox_, *ownerBox_, *recordsBox_;
  QLabel *tag_, *makeType_, *engine_, *year_, *color_, *vin_;
  QLabel *ownerName_, *ownerStreet_, *ownerCity_, *ownerPhones_, *Umail_, *ownerOther_, *ownerOtherCaption_;
  QPushButton *sbEnableEdit_, *sbEditComment_, *sbOrder_, *sbShowAttach_, *sbChangeOwner_, *sbChangeOwnerInfo_;
  QToolButton *tbAdd_, *tbOpen_, *tbRemove_, *tbPrint_, *tbText_, *tbSend_, *tbSaveFile_;
  QMenu* pmAdd_;
  QAction* planStk_;
  TStkCategory stkCategory_ = TStkCategory::PassengerCar;
  QLineEdit* search_;
  TBackgroundTableView* list_;
  TRecordListModel* model_;
  QLabel *kmPerYear_, *inaccurate_;
  QPlainTextEdit* memoPopis_;
  QPlainTextEdit* mVehicleRecords_;
  QWidget* documentsRow_;
  QLabel* documentCaptions_[4];
  QLabel* documents_[4];
  QToolButton* documentButtons_[4][3];
  QLabel* unpaid_;
  QPushButton *sbOK_, *sbCancel_, *sbClose_;
  QWidget* otherSeatBar_;
  QLabel* otherSeatText_;
  QPushButton* otherSeatReload_;
};
