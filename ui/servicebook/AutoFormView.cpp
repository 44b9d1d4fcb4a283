// What the records window shows: its caption, the vehicle and its owner,
// the record list with its selection, the selected record's description and
// documents. The window's building and its commands both show through here;
// nothing here runs a command.
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "documents/RecordDocuments.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/CarDb.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/common/MemoText.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/RecordListModel.h"

namespace {

// Fills the records window's widgets from its vehicle, owner and records, and reads its selection
// back. ShowVehicle shows the vehicle and then calls ShowOwner, which reads the owner through
// services_.readContact and keeps ownerKnown_ and owner_ for View and the document commands.
// FillRecordList rebuilds shown_ from records_ and the search text, restores the selection and
// calls UpdateDocuments. That call enables the commands and fills the description and the
// documents panel from the selected record. A selection is an index into records_, which model_
// maps to and from list rows.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString TAutoForm::ButtonCaption() const {
  return Q(vehicle_.tag + " - " + vehicle_.manufacturer + " " + vehicle_.model + " " + vehicle_.subtype);
}

void TAutoForm::ShowCaption() {
  // The read-only marker is added whenever WriteRefusal gives a reason.
  setWindowTitle(QString::fromUtf8("Záznamy automobilu - ") + Q(vehicle_.tag) +
                 (WriteRefusal().empty() ? QString() : QString::fromUtf8(" (jen pro čtení)")));
}

void TAutoForm::ShowVehicle() {
  tag_->setText(Q(vehicle_.tag));
  makeType_->setText(Q(vehicle_.manufacturer + " " + vehicle_.model + " " + vehicle_.subtype));
  engine_->setText(Q(vehicle_.engine));
  year_->setText(Q(YearText(vehicle_)));
  color_->setText(Q(vehicle_.color));
  vin_->setText(Q(vehicle_.vin));
  mVehicleRecords_->setPlainText(ToMemoText(vehicle_.comments));
  ShowOwner();
  documentsRow_->setVisible(!IsCustomerEdition());
  // With instantsave, OK and Cancel are hidden and only Close is shown.
  const bool instant = Config().instantsave;
  sbOK_->setVisible(!instant);
  sbCancel_->setVisible(!instant);
  sbClose_->setVisible(instant);
}

void TAutoForm::ShowOwner() {
  // ownerKnown_ is false when the owner ID is negative, no readContact service is set, or the read
  // fails; owner_ is then reset so no earlier contact stays behind.
  ownerKnown_ = vehicle_.ownerID >= 0 && services_.readContact && services_.readContact(vehicle_.ownerID, owner_);
  if (!ownerKnown_) {
    owner_ = TContactRecord{};
    ownerName_->setText(QString::fromUtf8("<neznámý>"));
    for (QLabel* l : {ownerStreet_, ownerCity_, ownerPhones_, Umail_, ownerOther_}) l->clear();
    ownerOther_->hide();
    ownerOtherCaption_->hide();
    return;
  }
  ownerName_->setText(Q(CustomerDisplayName(owner_)));
  ownerStreet_->setText(Q(owner_.street));
  ownerCity_->setText(Q(owner_.city));
  ownerPhones_->setText(Q(owner_.phones));
  Umail_->setText(Q(owner_.email));
  ownerOther_->setText(Q(owner_.other));
  ownerOther_->setVisible(!owner_.other.empty());
  ownerOtherCaption_->setVisible(!owner_.other.empty());
}

void TAutoForm::FillRecordList() {
  // The selection is kept as a record index, not a row, because the rows are rebuilt; a record the
  // search now hides has no row, so nothing is selected.
  const int keep = SelectedRecord();
  shown_ = BuildRecordList(records_, search_->text().toStdString(), RecordListSettingsFrom(Config(), Today()));
  model_->SetRows(shown_.rows);
  kmPerYear_->setText(QString::number(shown_.kmPerYear));
  inaccurate_->setVisible(shown_.rate.inaccurate);
  // Cleared here; UpdateDocuments refills it when a record is still selected.
  memoPopis_->clear();
  if (keep >= 0) SelectRecord(static_cast<size_t>(keep));
  UpdateDocuments();
}

int TAutoForm::SelectedRecord() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  // Gives -1 when nothing is selected, else the record index of the first selected row.
  return rows.isEmpty() ? -1 : model_->RecordAt(rows.first().row());
}

void TAutoForm::SelectRecord(size_t index) {
  const int row = model_->RowOfRecord(index);
  // A record hidden by the search has no row and is not selected.
  if (row < 0) return;
  list_->selectRow(row);
  list_->scrollTo(model_->index(row, 0));
}

bool TAutoForm::SelectRecordID(int32_t recordID) {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].db.ID != recordID) continue;
    // When the record is not among the shown rows, the search text is cleared first; the result
    // says whether the record has a row after that.
    if (model_->RowOfRecord(i) < 0) search_->clear();
    SelectRecord(i);
    list_->setFocus();
    return model_->RowOfRecord(i) >= 0;
  }
  return false;
}

void TAutoForm::UpdateDocuments() {
  const int selected = SelectedRecord();
  // The index is checked against records_ as well, so a model index past the records gives no
  // record.
  const Tzaznam* r = selected >= 0 && static_cast<size_t>(selected) < records_.size() ? &records_[static_cast<size_t>(selected)] : nullptr;
  tbOpen_->setEnabled(r != nullptr);
  tbRemove_->setEnabled(r != nullptr);
  // Sending needs a selected record and an e-mail in the owner's label, which ShowOwner leaves
  // empty for an unknown owner.
  tbSend_->setEnabled(r != nullptr && !Umail_->text().isEmpty());
  tbSaveFile_->setEnabled(!records_.empty());
  ShowDocumentsPanel(r);
  // The unpaid marker shows only for a done record carrying the unpaid flag.
  unpaid_->setVisible(r && r->db.kind == kKindDone && (r->db.flags & kFlagUnpaid) != 0);
  if (!r) {
    memoPopis_->clear();
    return;
  }
  const TRecordListSettings settings = RecordListSettingsFrom(Config(), Today());
  memoPopis_->setPlainText(ToMemoText(ActivitiesDescriptionText(r->db.kind, r->db.flags, r->description, settings.vat)));
}

std::string TAutoForm::WriteRefusal() const {
  // Reasons are checked in order (vehicle store, record store, damaged comments) and the first
  // wins; an empty result means the vehicle can be written.
  if (!cars_.WriteRefusal().empty()) return cars_.WriteRefusal();
  if (!recordStore_.WriteRefusal().empty()) return recordStore_.WriteRefusal();
  // Saving would store the part that could be read over the whole text.
  if (vehicle_.commentsDamaged)
    return "Poznámky vozidla " + vehicle_.tag + " nelze přečíst celé; vozidlo nelze měnit. Spusťte kontrolu a opravu.";
  return "";
}

void TAutoForm::ShowDocumentsPanel(const Tzaznam* selected) {
  const auto views = RecordDocumentsView(selected, Config().taxpaid);
  const bool editable = bool(services_.editDocument);
  const bool showable = bool(services_.showDocument);
  // The four entries follow the document numbers 0 to 3 used by the document commands.
  for (int i = 0; i < 4; ++i) {
    const TRecordDocumentView& v = views[static_cast<size_t>(i)];
    documentCaptions_[i]->setText(QString::fromUtf8(v.caption.c_str()));
    QLabel* number = documents_[i];
    number->setText(QString::fromStdString(v.number));
    QFont font = number->font();
    font.setStrikeOut(v.missing);
    number->setFont(font);
    QPalette palette = number->palette();
    // A missing or mismatched stored document shows its number struck out in dark red.
    palette.setColor(QPalette::WindowText, v.missing ? QColor(0xC0, 0, 0) : this->palette().color(QPalette::WindowText));
    number->setPalette(palette);
    number->setToolTip(v.missing ? QString::fromUtf8("Uložený doklad chybí nebo patří jinému záznamu")
                                 : QString::fromUtf8("Klepnutím zkopírujete do schránky"));
    // Buttons 0, 1 and 2 create, edit and show; each needs both the matching service and the
    // view's permission.
    documentButtons_[i][0]->setVisible(editable && v.canCreate);
    documentButtons_[i][1]->setVisible(editable && v.canEdit);
    documentButtons_[i][2]->setVisible(showable && v.canShow);
  }
}

TRecordWindowView TAutoForm::View() const {
  TRecordWindowView view;
  view.vehicle = &vehicle_;
  view.owner = ownerKnown_ ? &owner_ : nullptr;
  view.records = &records_;
  // rowOrder lists record indices in the list's shown order, so output follows the current sort
  // and search.
  for (const TRecordRow& row : model_->Rows()) view.rowOrder.push_back(row.index);
  view.selected = SelectedRecord();
  return view;
}

void TAutoForm::Trace(const std::string& action) {
  LogTrace(1, "Car ID#" + DotInteger(vehicleID_) + ": " + action);
}
