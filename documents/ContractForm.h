#pragma once
// The job-sheet window's rules ("zakázkový list"): what it shows for a
// record, and issuing the job sheet.

#include <string>

#include "catalogues/ContactRecord.h"
#include "documents/DocumentInfo.h"
#include "documents/DocumentIssue.h"
#include "storage/ServiceRecord.h"
#include "storage/Vehicle.h"

struct TContractFormState {
  std::string existingNumber;  // empty: none issued for the record yet
  std::string number;
  TDateTime overtaken = 0;       // take-over date and time
  TDateTime expectedFinish = 0;  // expected completion
  std::string vehicleState, equipment, failureDescription, comment;  // CR LF between lines
  std::string expectedWorkPrice, expectedMatPrice;
  std::string expectedPrice;  // typed instead of the two; hides them when not empty
};

// The captions of the price fields, as messages name them.
inline constexpr const char* kMaterialPriceCaption = "Materiál";
inline constexpr const char* kWorkPriceCaption = "Práce";
inline constexpr const char* kTotalPriceCaption = "Celkem";

TContractFormState OpenContractForm(const Tzaznam& record);
// The labour and material fields are shown only while no total is typed.
bool PriceFieldsVisible(const TContractFormState& state);

// The caption of the first price field in use whose text is not an amount
// (ReadDocumentAmount), or "" when all can be read. With a total typed only the
// total is in use.
std::string UnreadableContractPrice(const TContractFormState& state);

// "%EXPECTED_PRICE%" is the typed total or the sum of the two prices;
// "%EXPECTED_PRICE_TAX%" the same with VAT (labour without VAT for a record
// so flagged; a typed total at the document's rate).
TDocumentInfo ContractDocumentInfo(const TContractFormState& state, const Tautomobil& vehicle,
                                   const TContactRecord& customer, const Tzaznam& record);
bool CreateContractDocument(const TContractFormState& state, const S_FileName& output, const Tautomobil& vehicle,
                            const TContactRecord& customer, const Tzaznam& record);
// Refuses a price that cannot be read ("Nesprávná hodnota "…""), then
// issues as the other documents do.
TIssueResult IssueContract(const TContractFormState& state, const Tautomobil& vehicle,
                           const TContactRecord& customer, Tzaznam& record, bool show);

// The failure description as stored: escaped, each line break "<br/>".
std::string FailureDescriptionHtml(const std::string& text);
// And back: "<br/>" as CR LF, the escaping undone (leniently).
std::string FailureDescriptionText(const std::string& html);
