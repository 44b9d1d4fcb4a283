/*
 * Loads the three subjects of a document (the service record, its vehicle and the owner's contact)
 * from their stores. It also compares window copies with the stored copies and writes a document
 * number back into the stored record. The owner is optional: a missing contact leaves an
 * initialized empty one, while a failure on the record or vehicle stops loading with a message.
 * StoreDocumentNumber reloads the stored record and copies in only one kind's two number fields,
 * so other unsaved edits in the window are not written.
 */
#include "documents/DocumentRecords.h"

#include "storage/NumberText.h"

bool ReadOwnerContact(TCustomDb* customers, int32_t id, TContactRecord& contact) {
  // The contact is initialized before any check, so every false return leaves an empty contact and
  // no data from an earlier call.
  InitContact(contact);
  std::string bytes;
  // Data shorter than kContactWidth is rejected before DecodeContact reads that many bytes.
  if (!customers || id < 0 || !customers->ReadRecord(id, bytes) || bytes.size() < static_cast<size_t>(kContactWidth))
    return false;
  DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
  return true;
}

bool LoadDocumentSubjects(TCustomRecDb& records, TCustomCarDb& cars, TCustomDb* customers, int32_t recordId,
                          Tzaznam& record, Tautomobil& vehicle, TContactRecord& customer, std::string& error) {
  if (recordId < 0 || !records.LoadCarRecord(recordId, record)) {
    error = "Záznam " + DotInteger(recordId) + " nelze načíst.";
    return false;
  }
  if (!cars.LoadCar(record.db.carID, vehicle)) {
    error = "Vozidlo " + DotInteger(record.db.carID) + " záznamu " + DotInteger(recordId) + " nelze načíst.";
    return false;
  }
  // The result is ignored, so a document can still be made without owner data.
  ReadOwnerContact(customers, vehicle.ownerID, customer);
  return true;
}

namespace {

// Only the fields listed here count; any other difference between the copies does not change the
// result.
bool SameRecord(const Tzaznam& a, const Tzaznam& b) {
  const TzaznamDb &x = a.db, &y = b.db;
  return x.ID == y.ID && x.carID == y.carID && x.km == y.km && x.date == y.date && x.kind == y.kind &&
         x.priceWrk == y.priceWrk && x.priceMat == y.priceMat && x.time == y.time && x.duration == y.duration &&
         x.invoiceNr == y.invoiceNr && x.contractNr == y.contractNr && x.receiptNr == y.receiptNr &&
         x.simpleInvoiceNr == y.simpleInvoiceNr && x.invoiceNrText == y.invoiceNrText &&
         x.simpleInvoiceNrText == y.simpleInvoiceNrText && x.contractNrText == y.contractNrText &&
         x.receiptNrText == y.receiptNrText && x.flags == y.flags && a.description == b.description &&
         a.material == b.material;
}

bool SameVehicle(const Tautomobil& a, const Tautomobil& b) {
  return a.ID == b.ID && a.tag == b.tag && a.manufacturer == b.manufacturer && a.model == b.model &&
         a.subtype == b.subtype && a.engine == b.engine && a.color == b.color && a.year == b.year &&
         a.month == b.month && a.vin == b.vin && a.engineNumber == b.engineNumber && a.ownerID == b.ownerID &&
         a.comments == b.comments;
}

}  // namespace

bool DocumentSubjectsStored(TCustomRecDb& records, TCustomCarDb& cars, const Tzaznam& record,
                            const Tautomobil& vehicle) {
  if (record.db.ID < 0 || vehicle.ID < 0) return false;
  Tzaznam storedRecord;
  Tautomobil storedVehicle;
  return records.LoadCarRecord(record.db.ID, storedRecord) && cars.LoadCar(vehicle.ID, storedVehicle) &&
         SameRecord(record, storedRecord) && SameVehicle(vehicle, storedVehicle);
}

bool StoreDocumentNumber(TCustomRecDb& records, const Tzaznam& record, TDocumentKind kind) {
  if (record.db.ID < 0) return false;
  Tzaznam stored;
  // The stored copy is loaded fresh, and only the numeric and text fields of one kind are copied
  // into it.
  if (!records.LoadCarRecord(record.db.ID, stored)) return false;
  TzaznamDb& s = stored.db;
  const TzaznamDb& r = record.db;
  switch (kind) {
    case TDocumentKind::Invoice: s.invoiceNr = r.invoiceNr, s.invoiceNrText = r.invoiceNrText; break;
    case TDocumentKind::SimpleInvoice:
      s.simpleInvoiceNr = r.simpleInvoiceNr, s.simpleInvoiceNrText = r.simpleInvoiceNrText;
      break;
    case TDocumentKind::Contract: s.contractNr = r.contractNr, s.contractNrText = r.contractNrText; break;
    case TDocumentKind::Receipt: s.receiptNr = r.receiptNr, s.receiptNrText = r.receiptNrText; break;
  }
  return records.SaveCarRecord(stored);
}
