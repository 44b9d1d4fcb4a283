// The records window's document commands: issuing, reopening and showing the
// selected record's job sheet, receipt, invoice and simplified tax document
// (the panel that offers them is shown by AutoFormView.cpp).
#include <QLabel>
#include <QToolButton>

#include "documents/DocumentIssue.h"
#include "documents/DocumentRecords.h"
#include "documents/RecordDocuments.h"
#include "settings/Config.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "ui/servicebook/AutoForm.h"

void TAutoForm::sbEditDocumentClick(int document) {
  const int selected = SelectedRecord();
  if (selected < 0 || !services_.editDocument) return;
  const size_t index = static_cast<size_t>(selected);
  if (records_[index].db.ID < 0) {
    // A document names its record by ID, and the number must reach the
    // stored record at once: a new record is stored first.
    if (!AskYesNo("Dotaz", "Záznam ještě není uložen. Před vystavením dokladu se změny vozidla uloží. Pokračovat?",
                  true) ||
        !SaveVehicle())
      return;
  } else if (!DocumentSubjectsStored(recordStore_, cars_, records_[index], vehicle_)) {
    // An issued document must agree with the stored record: one made from
    // unsaved changes would disagree with it once they are dropped.
    if (!AskYesNo("Dotaz",
                  "Záznam nebo údaje vozidla byly změněny a nejsou uloženy. Doklad musí odpovídat uloženému "
                  "záznamu, proto se změny vozidla před vystavením dokladu uloží. Pokračovat?",
                  true) ||
        !SaveVehicle())
      return;
  }
  Tzaznam& record = records_[index];
  TContactRecord owner;
  if (ownerKnown_) owner = owner_;
  else InitContact(owner);
  Tzaznam edited = record;
  const bool changed = services_.editDocument(this, vehicle_, owner, edited, document);
  if (changed) {
    const TDocumentKind kind = RecordDocumentKind(document);
    SetRecordDocumentNumber(record.db, kind, RecordDocumentNumberText(edited.db, kind));
    // The stored record names its document at once, whatever becomes of the
    // window's other changes.
    if (!StoreDocumentNumber(recordStore_, record, kind))
      LogError("Document number not stored at once: record ID#" + DotInteger(record.db.ID), false);
    Trace("Document " + DotInteger(document) + " " + RecordDocumentNumber(record.db, kind));
    DataChanged();
  }
  UpdateDocuments();
}

void TAutoForm::sbShowDocumentClick(int document) {
  const int selected = SelectedRecord();
  if (selected < 0 || !services_.showDocument) return;
  services_.showDocument(records_[static_cast<size_t>(selected)], document);
}
