/*
 * Connects the records window to the document windows and to the supplier check.
 * AddDocumentServices fills the service table with two lambdas that dispatch on the
 * record-document kind: one opens the contract, receipt or invoice window for editing, the other
 * displays the stored document. InstallSupplierWarning registers the box that asks how to go on
 * when the workshop details are incomplete.
 */
#include "ui/documents/DocumentServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "documents/RecordDocuments.h"
#include "documents/SupplierCheck.h"
#include "ui/common/QtNotifier.h"
#include "ui/documents/ContractForm.h"
#include "ui/documents/InvoiceForm.h"

void AddDocumentServices(TRecordWindowServices& services) {
  // Returns the edit window's result. An unknown kind opens nothing and returns false; both
  // invoice kinds use EditInvoice, told apart by type 0 or 1.
  services.editDocument = [](QWidget* parent, const Tautomobil& vehicle, const TContactRecord& owner,
                             Tzaznam& record, int document) {
    switch (document) {
      case rdContract: return EditContract(parent, vehicle, owner, record);
      case rdReceipt: return EditReceipt(parent, vehicle, owner, record);
      case rdInvoice: return EditInvoice(parent, vehicle, owner, record, 0);
      case rdSimpleInvoice: return EditInvoice(parent, vehicle, owner, record, 1);
    }
    return false;
  };
  // An unknown kind is ignored without any message.
  services.showDocument = [](const Tzaznam& record, int document) {
    switch (document) {
      case rdContract: ShowContract(record); break;
      case rdReceipt: ShowReceipt(record); break;
      case rdInvoice: ShowInvoice(record, 0); break;
      case rdSimpleInvoice: ShowInvoice(record, 1); break;
    }
  };
}

void InstallSupplierWarning(std::function<void()> openSettings) {
  SetSupplierWarning([openSettings](const std::string& text) {
    // The box is parented to the active modal window, so it stays above the document window that
    // is open; plain text keeps the listed details literal.
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Upozornění"), BreakableText(QString::fromStdString(text)),
                    QMessageBox::NoButton, QApplication::activeModalWidget());
    box.setTextFormat(Qt::PlainText);
    QPushButton* goOn = box.addButton(QString::fromUtf8("&Vystavit přesto"), QMessageBox::AcceptRole);
    QPushButton* settings = box.addButton(QString::fromUtf8("&Nastavení autoservisu…"), QMessageBox::ActionRole);
    QPushButton* stop = box.addButton(QString::fromUtf8("Storno"), QMessageBox::RejectRole);
    box.setDefaultButton(goOn);
    box.setEscapeButton(stop);
    box.exec();
    // Escape and Storno count as Stop. Choosing settings when no callback was given also falls
    // through to Stop, so the caller gets Settings only after the settings were really opened.
    if (box.clickedButton() == goOn) return TSupplierAnswer::GoOn;
    if (box.clickedButton() == settings && openSettings) {
      openSettings();
      return TSupplierAnswer::Settings;
    }
    return TSupplierAnswer::Stop;
  });
}
