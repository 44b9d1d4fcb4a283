#pragma once
// The records window's document services: the invoice, job-sheet and receipt
// windows on a record.

#include <functional>

#include "ui/servicebook/AutoFormServices.h"

void AddDocumentServices(TRecordWindowServices& services);

// Before a document carries incomplete details of the workshop: a
// "Upozornění" box naming them, with "Vystavit přesto", "Nastavení
// autoservisu…" (runs `openSettings`, then back to the document window) and
// "Storno".
void InstallSupplierWarning(std::function<void()> openSettings);
