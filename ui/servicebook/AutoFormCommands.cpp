// The records window's commands: opening, adding, changing and deleting
// records, the owner, the vehicle windows, saving and closing.
#include <QCloseEvent>
#include <QGroupBox>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>

#include "catalogues/Contacts.h"
#include "servicebook/Stk.h"
#include "servicebook/VehicleSave.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/CarDb.h"
#include "storage/DateText.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "ui/servicebook/AutoForm.h"

#include "servicebook/UnsavedChanges.h"
#include "storage/ServerConnection.h"
#include "storage/ServerTable.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/common/DialogParts.h"
#include "ui/common/MemoText.h"
#include "ui/common/ServerFailureBox.h"
#include "ui/servicebook/RecordListModel.h"

namespace {

// Shown when the user tries to open or remove a record that was only partly read, so what remains
// of it in the database stays unchanged.
const char* const kDamagedRecord =
    "Tento záznam se nepodařilo přečíst celý. Aby se neztratilo to, co z něj zůstalo v databázi, "
    "nelze jej měnit ani odstranit.";

}  // namespace

// acting_ counts the commands in progress, including nested ones. OtherSeatChanged defers itself
// while the count is above zero. When the outermost command ends, the waiting notice is handled
// once, also guarded, with the flag cleared first. For example: printing starts, another seat
// saves, and the reload happens only after printing returns.
void TAutoForm::Safely(const std::function<void()>& command) {
  ++acting_;
  GuardedSlot("Záznamy automobilu", command);
  --acting_;
  if (acting_ == 0 && otherSeatWaiting_) {
    otherSeatWaiting_ = false;
    GuardedSlot("Záznamy automobilu", [this] { OtherSeatChanged(); });
  }
}

// The steps run in this order: read the vehicle, ask about the archive, show the caption, read the
// records, take snapshots and versions, choose the mode and command visibility, then fill and
// select. Reload and ResolveConflict also call this to read everything again.
bool TAutoForm::Open(int32_t vehicleID) {
  vehicleID_ = vehicleID;
  otherSeatBar_->hide();
  // When only the vehicle's comments are damaged, LoadCar is false but the window still opens;
  // changes are then refused.
  if (!cars_.LoadCar(vehicleID, vehicle_) && !vehicle_.commentsDamaged) {
    ShowMessage("Chyba", "Nemohu nalézt záznam", TMsgIcon::Error);
    return false;
  }
  // The snapshot is taken before the archive flag is cleared, so that un-archiving counts as a
  // change against it.
  loadedVehicle_ = vehicle_;
  // The archive question is asked only on a real opening, never while reloading_, and only when
  // the stores accept writes. Yes is the default answer.
  if (vehicle_.IsArchived() && !reloading_ && WriteRefusal().empty() &&
      ShowMessage("Dotaz", "Vozidlo je archivováno. Chcete jej přesunout z archivu do aktivní databáze?",
                  TMsgIcon::Question, mbYesNo, TMsgAnswer::Yes) == TMsgAnswer::Yes) {
    vehicle_.archived = 0;
    modified_ = true;  // the vehicle is written at the next save
  }
  ShowCaption();
  LogTrace(1, "Open car ID#" + DotInteger(vehicleID) + " " + ButtonCaption().toStdString());
  // A partial read only warns. The records that were read still load, and damaged ones are refused
  // later by the change commands.
  if (!recordStore_.LoadCarRecords(vehicleID, records_))
    ShowMessage("Upozornění",
                "Některé záznamy tohoto vozidla se nepodařilo přečíst celé. Nečitelné záznamy nejsou zobrazeny "
                "a neúplně přečtené záznamy nelze měnit ani odstranit; v databázi zůstávají tak, jak jsou.",
                TMsgIcon::Warning);
  // These snapshots are what unsaved-change lists are built against, and versions_ is what
  // SaveVehicleChecked compares with the store to detect another seat's save.
  loadedRecords_ = records_;
  versions_ = VehicleVersionsOf(cars_, recordStore_, vehicleID);
  simpleMode_ = Config().simplerecords;
  recordsBox_->setVisible(!simpleMode_);
  mVehicleRecords_->setVisible(simpleMode_);
  sbEditComment_->setVisible(!simpleMode_);
  // Commands whose window is not part of the program stay hidden.
  const bool adds[] = {bool(services_.addRecord), bool(services_.addRecord), bool(services_.addRecord),
                       bool(services_.editRefueling), bool(services_.editTrip)};
  const QList<QAction*> items = pmAdd_->actions();
  // Only the first five actions are set here. The separator and the STK action come after them,
  // and the STK action's visibility is set on the next line.
  for (int i = 0; i < items.size() && i < 5; ++i) items[i]->setVisible(adds[i]);
  planStk_->setVisible(bool(services_.planStk));
  // The add button shows when any of its items can show. adds[0..2] are equal, so checking adds[0]
  // covers all three.
  tbAdd_->setVisible(adds[0] || adds[3] || adds[4] || services_.planStk);
  // A damaged store file: the service book can be read, printed and sent,
  // nothing in it changed.
  const bool readOnly = !WriteRefusal().empty();
  // In a read-only store, adding, removing and saving are disabled and the simple text is locked.
  // Printing, text export and sending stay available.
  tbAdd_->setEnabled(!readOnly);
  tbRemove_->setEnabled(!readOnly);
  sbOK_->setEnabled(!readOnly);
  mVehicleRecords_->setReadOnly(readOnly);
  tbPrint_->setVisible(bool(services_.printRecords));
  tbText_->setVisible(bool(services_.saveAsText));
  tbSend_->setVisible(bool(services_.sendRecord));
  tbSaveFile_->setVisible(bool(services_.saveExchangeFile));
  sbShowAttach_->setVisible(bool(services_.showAttachments));
  sbOrder_->setVisible(bool(services_.orderParts));
  ShowVehicle();
  FillRecordList();
  // Without this the window would open with no row selected; the last row of the model is
  // selected.
  if (model_->rowCount() > 0) SelectRecord(model_->Rows().back().index);  // the latest record
  // Called explicitly because an empty list selects nothing, so no selection change would refresh
  // the documents panel.
  UpdateDocuments();
  return true;
}

bool TAutoForm::RefusedChange() {
  const std::string refusal = WriteRefusal();
  if (refusal.empty()) return false;
  ShowMessage("Chyba", refusal, TMsgIcon::Error);
  return true;
}

void TAutoForm::NovyZaznamClick(int32_t kind) {
  if (RefusedChange()) return;
  Tzaznam record;
  InitRecord(record, vehicleID_, kind);
  Trace("Add record (type=" + DotInteger(kind) + ")");
  // The editor works on a copy; the record joins the array only when confirmed.
  bool confirmed = false;
  // Done, plan and order records go to addRecord; refuelling and trip records have their own
  // editors. When the matching service is absent, confirmed stays false and the add is treated as
  // cancelled.
  switch (kind) {
    case kKindDone:
    case kKindPlan:
    case kKindOrder:
      if (services_.addRecord) confirmed = services_.addRecord(this, vehicle_, record, kind);
      break;
    case kKindRefuel:
      if (services_.editRefueling) confirmed = services_.editRefueling(this, record);
      break;
    case kKindTrip:
      if (services_.editTrip) confirmed = services_.editTrip(this, record);
      break;
    default:
      ShowError("Neznámý druh záznamu (" + DotInteger(kind) + ").");
      return;
  }
  if (!confirmed) {
    Trace("add record cancelled");
    FillRecordList();
    return;
  }
  records_.push_back(record);
  // The record was appended, so its index is the last one: with 12 records before the add it is
  // 11.
  const size_t added = records_.size() - 1;
  const TRecordListSettings settings = RecordListSettingsFrom(Config(), Today());
  Trace("Added record ID#" + DotInteger(record.db.ID) + " " + RecordListText(record, settings.vat));
  FillRecordList();
  SelectRecord(added);
  // With instant save this stores at once. OfferNextStk gets no previous record, because a new STK
  // test has no earlier date to compare with.
  DataChanged();
  OfferNextStk(added, nullptr);
}

void TAutoForm::ZobrazZaznamClick() {
  const int selected = SelectedRecord();
  if (selected < 0) return;
  const size_t index = static_cast<size_t>(selected);
  // The editor works on a copy, so a cancelled edit leaves records_ unchanged.
  Tzaznam record = records_[index];
  bool changed = false;
  switch (record.db.kind) {
    case kKindDone:
    case kKindPlan:
    case kKindPlanNoWarn:
    case kKindOrder:
      // When the service is absent, opening does nothing and shows no message. A damaged record
      // skips the editor and gets the warning below.
      if (!services_.changeRecord) return;
      if (record.damaged) break;
      changed = services_.changeRecord(this, vehicle_, record, true);
      break;
    case kKindRefuel:
      if (!services_.editRefueling) return;
      if (record.damaged) break;
      changed = services_.editRefueling(this, record);
      break;
    case kKindTrip:
      if (!services_.editTrip) return;
      if (record.damaged) break;
      changed = services_.editTrip(this, record);
      break;
    default:
      // Damaged or foreign data: nothing to open it with.
      ShowError("Neznámý druh záznamu (" + DotInteger(record.db.kind) + "), záznam nelze otevřít.");
      return;
  }
  if (record.damaged) {
    ShowMessage("Upozornění", kDamagedRecord, TMsgIcon::Warning);
    return;
  }
  // Nothing is written back unless the editor reported a change and the index still lies inside
  // records_.
  if (!changed || index >= records_.size()) return;
  // The old record is kept so OfferNextStk can tell an edited STK date from a record whose date
  // stayed the same.
  const Tzaznam before = records_[index];
  records_[index] = record;
  FillRecordList();
  DataChanged();
  OfferNextStk(index, &before);
}

// The request carries today, the last STK date, the day of an open STK plan and the category
// chosen last. openPlan is the plan's date with the time of day dropped and never below 0; for
// example, 45000.75 becomes 45000.
TStkRequest TAutoForm::StkRequest() const {
  TStkRequest request;
  request.today = Today();
  request.lastStk = LastStkDate(records_);
  const int open = OpenStkPlan(records_);
  if (open >= 0) request.openPlan = std::max(0.0, std::floor(records_[static_cast<size_t>(open)].db.date));
  request.category = stkCategory_;
  return request;
}

void TAutoForm::PlanStkClick() {
  // Asks nothing without the STK service or when the stores refuse writes. A cancelled dialog
  // changes nothing.
  if (!services_.planStk || RefusedChange()) return;
  TStkChoice choice;
  if (!services_.planStk(this, StkRequest(), choice)) return;
  ApplyStkPlan(choice);
}

void TAutoForm::OfferNextStk(size_t index, const Tzaznam* before) {
  if (!services_.planStk || index >= records_.size() || !WriteRefusal().empty()) return;
  const Tzaznam& r = records_[index];
  // Only a done STK record with a usable date after day zero can trigger the offer.
  if (r.db.kind != kKindDone || !IsStkRecord(r) || !IsUsableDate(r.db.date) || DayNumber(r.db.date) <= 0) return;
  const TDateTime day = std::floor(r.db.date);
  // Changing the price or text of an STK test already offered asks nothing.
  if (before && before->db.kind == kKindDone && IsStkRecord(*before) && IsUsableDate(before->db.date) &&
      std::floor(before->db.date) == day)
    return;
  // An older STK test written afterwards plans nothing: a later one rules.
  if (LastStkDate(records_) != day) return;
  TStkRequest request = StkRequest();
  request.offer = true;
  TStkChoice choice;
  if (!services_.planStk(this, request, choice)) {
    Trace("next stk not planned");
    return;
  }
  ApplyStkPlan(choice);
}

void TAutoForm::ApplyStkPlan(const TStkChoice& choice) {
  // A due date of zero or less means the next STK could not be computed from the chosen base date.
  const TDateTime due = NextStkDate(choice.base, choice.category, choice.baseKind);
  if (due <= 0) {
    ShowError("Termín technické kontroly nelze z data " + DateText(choice.base) + " spočítat.");
    return;
  }
  // The category is remembered, so the next request starts from the same choice.
  stkCategory_ = choice.category;
  // PlanStk either adds a plan record or moves the open one (planned.moved) and returns its index,
  // so the list selects it.
  const TPlannedStk planned =
      PlanStk(records_, vehicleID_, due, TStkPlanStyle{Config().usegraphmode, Config().hourrate});
  // When a moved plan had no valid date, the log shows "?" in its place.
  Trace(planned.moved ? "Stk plan moved from " + (planned.previousDate > 0 ? DateText(planned.previousDate) : std::string("?")) + " to " + DateText(due)
                      : "Stk planned on " + DateText(due));
  FillRecordList();
  SelectRecord(planned.index);
  DataChanged();
}

void TAutoForm::BtnOdstranitClick() {
  const int selected = SelectedRecord();
  if (selected < 0 || RefusedChange()) return;
  const size_t index = static_cast<size_t>(selected);
  if (records_[index].damaged) {
    ShowMessage("Upozornění", kDamagedRecord, TMsgIcon::Warning);
    return;
  }
  // No is the default answer, so Enter does not delete.
  if (ShowMessage("Otázka", "Opravdu chcete odstranit záznam?", TMsgIcon::Question, mbYesNo, TMsgAnswer::No) !=
      TMsgAnswer::Yes)
    return;
  const Tzaznam& r = records_[index];
  const TRecordListSettings settings = RecordListSettingsFrom(Config(), Today());
  Trace("Delete record #" + DotInteger(r.db.ID) + " (" + (r.db.date > 0 ? DateText(r.db.date) : "?") + ", " +
        DotInteger(r.db.km) + ", " + RecordListText(r, settings.vat) + ")");
  // The last record takes the deleted one's place; the list is sorted anyway.
  const int row = list_->currentIndex().row();
  // The last record fills the gap left by the deleted one. For example, with 5 records, deleting
  // index 1 copies index 4 there and shrinks the array to 4. Deleting the last record only pops
  // it.
  if (index + 1 != records_.size()) records_[index] = std::move(records_.back());
  records_.pop_back();
  FillRecordList();
  // The selection stays where the deleted row was, not with the moved record.
  if (model_->rowCount() > 0) SelectRecord(static_cast<size_t>(model_->RecordAt(std::min(row, model_->rowCount() - 1))));
  DataChanged();
}

// A negative ID never matches, so unsaved records cannot be changed this way. Only the first
// record with the ID is changed, and a damaged one is refused.
bool TAutoForm::ChangeRecord(int32_t recordID, const std::function<void(Tzaznam&)>& change) {
  if (recordID < 0) return false;
  for (Tzaznam& r : records_) {
    if (r.db.ID != recordID) continue;
    if (r.damaged) return false;
    change(r);
    FillRecordList();
    DataChanged();
    return true;
  }
  return false;
}

// vehicleTouched_ is set instead of calling DataChanged, so instant save does not store at once.
// The change still counts in HasUnsavedChanges and is written by the next save. The main window is
// told through onCaptionChanged because the caption may have changed.
void TAutoForm::sbEnableEditClick() {
  if (RefusedChange()) return;
  if (!services_.changeVehicle || !services_.changeVehicle(this, vehicle_)) return;
  vehicleTouched_ = true;  // stored with the next save
  ShowCaption();
  ShowVehicle();
  UpdateDocuments();
  if (onCaptionChanged) onCaptionChanged(this);
}

void TAutoForm::btnEditCommentClick() {
  if (RefusedChange()) return;
  if (!services_.editComments || !services_.editComments(this, vehicle_)) return;
  vehicleTouched_ = true;
  ShowVehicle();
}

void TAutoForm::sbOrderClick() {
  if (services_.orderParts) services_.orderParts(this, vehicle_);
}

void TAutoForm::sbShowAttachClick() {
  if (services_.showAttachments) services_.showAttachments(this, vehicle_);
}

void TAutoForm::sbChangeOwnerClick() {
  if (RefusedChange()) return;
  if (!services_.chooseContact) return;
  // Only a non-negative result that differs from the current owner changes the vehicle. The owner
  // panel is refreshed in every case.
  const int32_t chosen = services_.chooseContact(this, vehicle_.ownerID);
  if (chosen >= 0 && chosen != vehicle_.ownerID) {
    vehicle_.ownerID = chosen;
    DataChanged();
  }
  ShowOwner();
  UpdateDocuments();
}

void TAutoForm::sbChangeOwnerInfoClick() {
  if (RefusedChange()) return;
  // A negative ownerID means the vehicle has no owner yet.
  if (vehicle_.ownerID < 0) {
    ShowMessage("Upozornění", "Nejprve vyberte majitele.", TMsgIcon::Warning);
    return;
  }
  TContactRecord contact;
  if (!services_.readContact || !services_.readContact(vehicle_.ownerID, contact)) {
    ShowMessage("Chyba", "Nepodařilo se načíst záznam z databáze", TMsgIcon::Error);
    return;
  }
  // Both the editor and the save service are needed; without either, nothing happens.
  if (!services_.editContact || !services_.saveContact) return;
  TContactEditSteps steps;
  steps.edit = [this](TContactRecord& c) { return services_.editContact(this, c); };
  steps.save = services_.saveContact;
  steps.read = services_.readContact;
  // Changed elsewhere meanwhile: the editor comes back with the user's
  // changes on the stored contact instead of dropping them.
  const TContactEdit edited = EditAndSaveContact(contact, steps);
  // The contact is stored by EditAndSaveContact itself, not with the vehicle, so the window is not
  // marked modified. ownerChanged lets other windows refresh.
  if (edited == TContactEdit::Cancelled) return;
  ShowOwner();
  UpdateDocuments();
  if (services_.ownerChanged) services_.ownerChanged(vehicle_.ownerID);
}

void TAutoForm::UmailClick() {
  // The message uses the subject from the settings.
  if (services_.composeEmail && !Umail_->text().isEmpty())
    services_.composeEmail(Umail_->text().toStdString(), Config().usersubj);
}

void TAutoForm::btnPrintClick(bool selectedOnly) {
  // Printing the selected record needs a selection; the print menu already disables that item
  // without one.
  if (!services_.printRecords || (selectedOnly && SelectedRecord() < 0)) return;
  services_.printRecords(this, View(), selectedOnly);
}

void TAutoForm::btnTextClick() {
  if (services_.saveAsText) services_.saveAsText(this, View());
}

bool TAutoForm::StoreBeforeSending(bool allRecords) {
  const int selected = SelectedRecord();
  // A record is unsaved when it has no store ID or no global ID. With allRecords false, only the
  // selected index is checked: if row 3 is selected, only records_[3] is. With no selection,
  // nothing is checked and the function returns true.
  bool unsaved = false;
  for (size_t i = 0; i < records_.size(); ++i)
    if ((allRecords || static_cast<int>(i) == selected) && (records_[i].db.ID < 0 || records_[i].db.globalId.empty()))
      unsaved = true;
  if (!unsaved) return true;
  // The owner merges a record by its global ID, which only the store gives.
  return AskYesNo("Dotaz",
                  std::string(allRecords ? "Některé záznamy ještě nejsou uloženy." : "Záznam ještě není uložen.") +
                      " Před odesláním se změny vozidla uloží. Pokračovat?",
                  true) &&
         SaveVehicle();
}

void TAutoForm::tbSendClick(TSendWay way) {
  // Sending needs a selected record and an e-mail address in the owner box, and only the selected
  // record must be stored first.
  if (!services_.sendRecord || SelectedRecord() < 0 || Umail_->text().isEmpty()) return;
  if (!StoreBeforeSending(false)) return;
  services_.sendRecord(this, View(), way);
}

void TAutoForm::tbSaveFileClick(bool allRecords) {
  if (!services_.saveExchangeFile || records_.empty() || (!allRecords && SelectedRecord() < 0)) return;
  if (!StoreBeforeSending(allRecords)) return;
  services_.saveExchangeFile(this, View(), allRecords);
}

void TAutoForm::DataChanged() {
  // A note that the window was read again is no news once the user works on.
  if (otherSeatReload_->isHidden()) otherSeatBar_->hide();
  // With instant save, the failure paths of SaveVehicle set modified_ themselves.
  if (Config().instantsave) {
    SaveVehicle();
    return;
  }
  modified_ = true;
}

bool TAutoForm::HasUnsavedChanges() const {
  // In simple mode, text typed but not yet saved counts as a change when it differs from the
  // stored comments.
  return modified_ || vehicleTouched_ ||
         (simpleMode_ && FromMemoText(mVehicleRecords_->toPlainText()) != vehicle_.comments);
}

bool TAutoForm::SaveVehicle() {
  if (const std::string refusal = WriteRefusal(); !refusal.empty()) {
    // What the window holds stays as it was: changed or not.
    ShowMessage("Chyba", refusal, TMsgIcon::Error);
    return false;
  }
  // The simple-mode text becomes the vehicle's comments before anything is written.
  if (simpleMode_) vehicle_.comments = FromMemoText(mVehicleRecords_->toPlainText());
  // The effective dates are stored with the records: the reminders read them.
  StoreEffectiveDates(records_, RecordListSettingsFrom(Config(), Today()));
  // The save is checked against versions_. A lost connection, a conflict or any other failure
  // leaves modified_ set and keeps everything in the window.
  TVehicleSave outcome = SaveVehicleChecked(cars_, recordStore_, vehicle_, records_, versions_);
  if (outcome == TVehicleSave::ConnectionLost && !RetryLostSave(outcome)) {
    modified_ = true;
    return false;
  }
  if (outcome == TVehicleSave::Conflict) {
    modified_ = true;
    ResolveConflict();
    return false;
  }
  if (outcome != TVehicleSave::Saved) {
    modified_ = true;
    ShowMessage("Chyba",
                "Změny vozidla " + vehicle_.tag +
                    " se nepodařilo celé uložit. Okno zůstává otevřené se všemi změnami; uložte je prosím znovu.",
                TMsgIcon::Error);
    return false;
  }
  LogTrace(1, "Car ID#" + DotInteger(vehicleID_) + " saved. LastService=" + DateText(vehicle_.lastService));
  // After a successful save, the snapshots become what was just stored, so later change lists are
  // built against it.
  loadedVehicle_ = vehicle_;
  loadedRecords_ = records_;
  modified_ = false;
  vehicleTouched_ = false;
  otherSeatBar_->hide();  // what the window holds is what is stored now
  // Other windows hear of the save through vehicleSaved.
  if (services_.vehicleSaved) services_.vehicleSaved(vehicleID_);
  return true;
}

bool TAutoForm::RetryLostSave(TVehicleSave& outcome) {
  TServerTable* server = recordStore_.Server();
  std::string reason;
  // Without a server table the loop never runs and false is returned. A failed reconnect puts its
  // reason into the next prompt and asks again without saving. The loop ends on any other outcome,
  // including Conflict, which the caller then handles.
  while (outcome == TVehicleSave::ConnectionLost && server) {
    Trace("connection lost while saving");
    const std::string text = "Spojení s databázovým serverem se přerušilo. Změny vozidla " + vehicle_.tag +
                             " nebyly uloženy a zůstávají v okně." + (reason.empty() ? "" : "\n\n" + reason) +
                             "\n\nZkusit je uložit znovu?";
    if (ShowMessage("Chyba", text, TMsgIcon::Error, mbRetry | mbCancel, TMsgAnswer::Retry) != TMsgAnswer::Retry)
      return false;
    try {
      server->Connection().Reconnect();
    } catch (const EServerError& e) {
      reason = e.what();
      continue;
    }
    reason.clear();
    outcome = SaveVehicleChecked(cars_, recordStore_, vehicle_, records_, versions_);
  }
  return outcome != TVehicleSave::ConnectionLost;
}

void TAutoForm::ResolveConflict() {
  Trace("save refused: changed by another seat");
  // If the user declines, modified_ stays true and nothing is reloaded.
  if (!AskReloadAfterConflict(this, vehicle_.tag)) return;  // the window stays as it is
  // The change list is built before Open replaces vehicle_ and records_, because afterwards the
  // user's edits are gone.
  const std::string unsaved = UnsavedChangesText(loadedVehicle_, loadedRecords_, vehicle_, records_,
                                                 TVatSettings{Config().taxpaid, Config().taxrate});
  modified_ = false;
  vehicleTouched_ = false;
  if (!Open(vehicleID_)) return;
  Trace("reloaded after a conflict");
  if (!unsaved.empty()) ShowUnsavedChanges(this, vehicle_.tag, unsaved);
}

bool TAutoForm::Reload() {
  const int selected = SelectedRecord();
  // The selected record is remembered by its ID, because the index may differ after reading again.
  const int32_t selectedID =
      selected >= 0 && static_cast<size_t>(selected) < records_.size() ? records_[static_cast<size_t>(selected)].db.ID : -1;
  reloading_ = true;
  // TLeave clears reloading_ on every way out of this function, including an early return.
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{reloading_};
  modified_ = false;
  vehicleTouched_ = false;
  if (!Open(vehicleID_)) return false;
  // The old record is reselected only when its row is visible under the current search. Otherwise
  // Open's choice, the last row, stays selected.
  for (size_t i = 0; i < records_.size() && selectedID >= 0; ++i)
    if (records_[i].db.ID == selectedID && model_->RowOfRecord(i) >= 0) SelectRecord(i);
  if (onCaptionChanged) onCaptionChanged(this);
  return true;
}

void TAutoForm::ShowOtherSeatBar(const QString& text, bool offerReload) {
  otherSeatText_->setText(text);
  // The reload button shows only when there are own changes to keep. The erased-vehicle and
  // already-reloaded notes have none.
  otherSeatReload_->setVisible(offerReload);
  otherSeatBar_->show();
}

void TAutoForm::OtherSeatChanged() {
  if (vehicleID_ < 0 || closing_) return;
  // A command may be using records_, for example while printing; the notice waits and Safely
  // handles it afterwards.
  if (acting_ > 0) {
    // A command works on the records (its events run while it prints or
    // sends): they are not read again under it.
    otherSeatWaiting_ = true;
    return;
  }
  // When the vehicle is no longer in the car store, the bar says so and offers no reload.
  if (cars_.GetIndexForID(vehicleID_) < 0) {
    Trace("erased by another seat");
    ShowOtherSeatBar(QString::fromUtf8("Toto vozidlo mezitím odstranil jiný uživatel. Změny v tomto okně už nelze uložit."),
                     false);
    return;
  }
  if (HasUnsavedChanges()) {
    // What the user typed is never touched; the save will say the rest.
    Trace("changed by another seat; own changes kept");
    ShowOtherSeatBar(QString::fromUtf8("Záznamy tohoto vozidla mezitím změnil jiný uživatel. Vaše změny zatím nejsou "
                                       "uloženy; „Načíst znovu“ ukáže uložený stav a vaše změny zobrazí zvlášť ke "
                                       "zkopírování."),
                     true);
    return;
  }
  Trace("changed by another seat; reloaded");
  // With no changes of its own, the window reloads at once and then explains why its content
  // changed.
  if (Reload())
    ShowOtherSeatBar(QString::fromUtf8("Záznamy tohoto vozidla mezitím změnil jiný uživatel; okno ukazuje uložený stav."),
                     false);
}

void TAutoForm::ReloadAfterOtherSeat() {
  const bool ownChanges = HasUnsavedChanges();
  // When there are own changes, the reload needs a Yes; No is the default.
  if (ownChanges &&
      ShowMessage("Dotaz",
                  "Načíst uložený stav? Vaše neuložené změny se zobrazí v samostatném okně, odkud je můžete zkopírovat.",
                  TMsgIcon::Question, mbYesNo, TMsgAnswer::No) != TMsgAnswer::Yes)
    return;
  // In simple mode, the typed text is copied into the comments so the list of unsaved changes
  // includes it.
  if (simpleMode_) vehicle_.comments = FromMemoText(mVehicleRecords_->toPlainText());
  const std::string unsaved = ownChanges ? UnsavedChangesText(loadedVehicle_, loadedRecords_, vehicle_, records_,
                                                              TVatSettings{Config().taxpaid, Config().taxrate})
                                         : std::string();
  if (!Reload()) return;
  Trace("reloaded after another seat's save");
  if (!unsaved.empty()) ShowUnsavedChanges(this, vehicle_.tag, unsaved);
}

void TAutoForm::BtnUlozitClick() {
  LogTrace(1, "Save car ID#" + DotInteger(vehicleID_));
  // The window closes only after a successful save.
  if (!SaveVehicle()) return;  // nothing typed is lost: the window stays open
  close();
}

void TAutoForm::BtnStornoClick() {
  LogTrace(1, "Cancel modifications for car ID#" + DotInteger(vehicleID_));
  close();
}

void TAutoForm::closeEvent(QCloseEvent* event) {
  try {
    Trace("form close");
    // Instant save tries to store first. When changes remain after that (the save failed or was
    // refused), the user is asked; No, the default, keeps the window open.
    if (Config().instantsave && HasUnsavedChanges()) SaveVehicle();
    if (HasUnsavedChanges()) {
      if (ShowMessage("Dotaz", "Opravdu chcete stornovat provedené změny?", TMsgIcon::Question, mbYesNo,
                      TMsgAnswer::No) != TMsgAnswer::Yes) {
        Trace("close cancelled; windows remains open");
        event->ignore();
        return;
      }
      Trace("close confirmed without save");
    } else {
      Trace("no modification detected");
    }
  } catch (const std::exception& e) {
    LogError(std::string("Záznamy automobilu: ") + e.what(), true);
    event->ignore();  // the window stays rather than lose what it holds
    return;
  }
  event->accept();
  // onClosed is called only after the close is accepted.
  if (onClosed) onClosed(this);
}

void TAutoForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The owner is told on each activation change, with the window's active state after the change.
  if (event->type() == QEvent::ActivationChange && onActivation) onActivation(this, isActiveWindow());
}

void TAutoForm::keyPressEvent(QKeyEvent* event) {
  // Escape goes through close, so closeEvent still asks about unsaved changes.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // The Save key sequence works only when instant save is off; otherwise it falls through to
  // QWidget.
  if (event->matches(QKeySequence::Save) && !Config().instantsave) {
    Safely([this] { BtnUlozitClick(); });
    return;
  }
  if (event->matches(QKeySequence::Find)) {
    search_->setFocus();
    search_->selectAll();
    return;
  }
  // Delete removes a record only while the table has focus, so Delete in the search box still
  // edits text.
  if (event->key() == Qt::Key_Delete && list_->hasFocus()) {
    Safely([this] { BtnOdstranitClick(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TAutoForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter or Return with no modifier is consumed here, so the view does not handle it. Other
    // keys and modifier combinations pass on.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      Safely([this] { ZobrazZaznamClick(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
