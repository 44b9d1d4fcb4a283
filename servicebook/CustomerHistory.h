#pragma once
// A customer's history: the vehicles a contact owns, their performed jobs
// and the documents issued for their records, with the sums the contact
// window and the contact list show.
//
// A job is a DONE record. Its price is labour and material as the unpaid
// view shows it (with VAT when the workshop pays it; a labour of -1, "no
// price", and damaged amounts count as nothing). A document's total is the
// price of its record computed the same way: a payment fee added on the
// document itself is not in the record and not in the total.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Activities.h"
#include "storage/DateTime.h"
#include "storage/ServiceRecord.h"

class TCustomCarDb;
class TCustomRecDb;

struct THistoryVehicle {
  int32_t ID = -1;
  std::string plate;        // "RZ"
  std::string makeModel;    // make, model and subtype
  TDateTime lastService = 0;  // the latest job's date, 0 without jobs
  std::string lastServiceText;  // DD.MM.YYYY, empty without jobs
  bool archived = false;
  bool incomplete = false;  // a record of it could not be read in full
};

struct THistoryJob {
  int32_t vehicleID = -1;
  int32_t recordID = -1;
  TDateTime date = 0;     // the effective date
  std::string dateText;   // DD.MM.YYYY, or "?" without a date
  std::string vehicle;    // the plate
  std::string text;       // the records window's one-line activity text
  double price = 0;
  std::string priceText;  // empty when the job has no price
  bool unpaid = false;
};

struct THistoryDocument {
  int32_t vehicleID = -1;
  int32_t recordID = -1;
  TDateTime date = 0;  // the record's effective date
  std::string dateText;
  std::string kind;    // "Faktura", "Zjednodušený daňový doklad", "Příjmový doklad", "Zakázkový list"
  std::string number;
  double total = 0;
  std::string totalText;
  std::string vehicle;  // the plate
  bool unpaid = false;  // the record is an unpaid job
};

struct TCustomerHistory {
  std::vector<THistoryVehicle> vehicles;    // by plate (Czech order)
  std::vector<THistoryJob> jobs;            // newest first
  std::vector<THistoryDocument> documents;  // newest first, a record's in the panel's order
};

struct THistoryTotals {
  int jobs = 0;
  double total = 0;
  int unpaidJobs = 0;
  double unpaid = 0;
  int documents = 0;
};

// The price of a job as the lists add it up; 0 for anything but a DONE
// record.
double JobPrice(const TRecordFields& db, const TVatSettings& vat);
bool IsUnpaidJob(int32_t kind, uint32_t flags);

// Every vehicle whose owner is the contact (archived ones too: what they
// owe is still owed), with the jobs and documents of their records. A
// record that cannot be read is left out and its vehicle marked.
TCustomerHistory LoadCustomerHistory(TCustomCarDb& cars, TCustomRecDb& records, int32_t contactID,
                                     const TVatSettings& vat);

// The sums over the jobs and documents of one vehicle, or of all (-1).
THistoryTotals HistoryTotals(const TCustomerHistory& history, int32_t vehicleID);
// "Zakázek: 12, celkem 34 500,00 Kč; nezaplaceno: 2 zakázky, 3 200,00 Kč".
std::string HistoryTotalsText(const THistoryTotals& totals);

// The sum of every contact's unpaid jobs, by contact ID; contacts that owe
// nothing are not in the map. Only the fixed fields of the records are
// looked at, and only unpaid jobs are read whole.
std::unordered_map<int32_t, double> UnpaidByCustomer(TCustomCarDb& cars, TCustomRecDb& records,
                                                     const TVatSettings& vat);
