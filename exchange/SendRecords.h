#pragma once
// Sending a vehicle's records to its owner: the exchange file goes to the
// web service and the owner gets a mail with its download address; or,
// without a web service, the file goes as an attachment through the
// desktop's mail program, or is saved where the user chooses.

#include <string>

#include "documents/ServiceBookOutput.h"

class TWebService;
struct TConfig;

// The mail: the settings' send-records text with "%URL" the download
// address, then the vehicle placeholders and "%PROGRAM_URL".
std::string SendRecordsMailText(const std::string& text, const std::string& downloadAddress,
                                const Tautomobil& vehicle);

// The refusal of a record that has not been stored yet.
extern const char* const kRecordNotSaved;

enum class TSendRecordResult { NothingToSend, NotSaved, UploadFailed, MailFailed, Sent };

// Uploads the owner (when chosen and read), the vehicle (when chosen) and
// the selected record under the vehicle's exchange file name, then mails
// the owner with the subject "Servisní záznam vozidla". A failed upload
// shows "Nahrávání souboru na server selhalo.", a failed mail "Odeslání se
// nezdařilo"; nothing is sent without an owner's address and a selected row.
// A record not yet stored has no global ID and could never be merged by
// the owner: it is refused with a message and nothing leaves.
TSendRecordResult SendRecordToOwner(const TServiceBookView& view, bool withOwner, bool withVehicle,
                                    TWebService& web, const TConfig& config);

// False for an empty web-service address and for the preset one, which
// names no server of ours: the sending then needs no server.
bool WebServiceConfigured(const TConfig& config);

// The mail for an attached file: the same template, with the line of the
// download address (and the sentence that leads to it) replaced by a word
// about the attachment.
std::string AttachedRecordsMailText(const std::string& text, const Tautomobil& vehicle);

// The exchange document of the view: the selected record, or every record
// in list order. False, after kRecordNotSaved, when a record to go has not
// been stored yet; false without a word when there is nothing to send.
bool BuildRecordsDocument(const TServiceBookView& view, bool allRecords, bool withOwner, bool withVehicle,
                          std::string& document);

// Writes the document to `path`, replacing a file there only once the new
// one is complete. False (the user told) when nothing was written.
bool SaveRecordsFile(const TServiceBookView& view, bool allRecords, bool withOwner, bool withVehicle,
                     const std::string& path);

// Saves the selected record's file in the data folder's "odeslane" folder
// (kept: the mail program may read it later) and hands it, with the
// owner's address, the subject and AttachedRecordsMailText, to the
// desktop's mail program. When no mail program takes it the user is told
// where the file is.
TSendRecordResult MailRecordAsAttachment(const TServiceBookView& view, bool withOwner, bool withVehicle,
                                         const TConfig& config);
