/*
 * Loads libpq at run time and fills a TPqLibrary table of function pointers, one for each libpq
 * function the stores call. BindFunctions maps each table member to its exported symbol, and Pq()
 * hands the table to callers, or null with a reason.
 */
#include "storage/PqLibrary.h"

#include "storage/SharedLibrary.h"

namespace {

// The name of libpq's interface 5, whose functions these are.
constexpr const char* kSoname = "libpq.so.5";

// Each member takes the export named "PQ" plus its own name, capitalised as libpq spells it. This
// function returns only the empty string.
std::string BindFunctions(TSharedLibrary& library, TPqLibrary& a) {
  library.Bind("PQbackendPID", a.backendPID);
  library.Bind("PQclear", a.clear);
  library.Bind("PQcmdTuples", a.cmdTuples);
  library.Bind("PQconninfoFree", a.conninfoFree);
  library.Bind("PQconninfoParse", a.conninfoParse);
  library.Bind("PQconnectdbParams", a.connectdbParams);
  library.Bind("PQconsumeInput", a.consumeInput);
  library.Bind("PQerrorMessage", a.errorMessage);
  library.Bind("PQexec", a.exec);
  library.Bind("PQexecParams", a.execParams);
  library.Bind("PQfinish", a.finish);
  library.Bind("PQfreemem", a.freemem);
  library.Bind("PQftype", a.ftype);
  library.Bind("PQgetisnull", a.getisnull);
  library.Bind("PQgetlength", a.getlength);
  library.Bind("PQgetvalue", a.getvalue);
  library.Bind("PQnfields", a.nfields);
  library.Bind("PQnotifies", a.notifies);
  library.Bind("PQntuples", a.ntuples);
  library.Bind("PQping", a.ping);
  library.Bind("PQresultErrorField", a.resultErrorField);
  library.Bind("PQresultStatus", a.resultStatus);
  library.Bind("PQsocket", a.socket);
  library.Bind("PQstatus", a.status);
  return "";
}

}  // namespace

// Every call passes the same soname, the label and BindFunctions to LibraryOnce.
const TPqLibrary* Pq(std::string* why) {
  return LibraryOnce<TPqLibrary>(kSoname, "libpq", BindFunctions, why);
}
