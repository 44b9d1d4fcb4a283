#pragma once
// libpq, loaded the first time a server connection is made (see
// storage/SharedLibrary.h): linked, it brings the TLS, Kerberos and LDAP
// libraries into every start of both programs, although only the stores of
// several seats use it.

#include <libpq-fe.h>

#include <string>

struct TPqLibrary {
  decltype(&PQbackendPID) backendPID;
  decltype(&PQclear) clear;
  decltype(&PQcmdTuples) cmdTuples;
  decltype(&PQconninfoFree) conninfoFree;
  decltype(&PQconninfoParse) conninfoParse;
  decltype(&PQconnectdbParams) connectdbParams;
  decltype(&PQconsumeInput) consumeInput;
  decltype(&PQerrorMessage) errorMessage;
  decltype(&PQexec) exec;
  decltype(&PQexecParams) execParams;
  decltype(&PQfinish) finish;
  decltype(&PQfreemem) freemem;
  decltype(&PQftype) ftype;
  decltype(&PQgetisnull) getisnull;
  decltype(&PQgetlength) getlength;
  decltype(&PQgetvalue) getvalue;
  decltype(&PQnfields) nfields;
  decltype(&PQnotifies) notifies;
  decltype(&PQntuples) ntuples;
  decltype(&PQping) ping;
  decltype(&PQresultErrorField) resultErrorField;
  decltype(&PQresultStatus) resultStatus;
  decltype(&PQsocket) socket;
  decltype(&PQstatus) status;
};

// The library, or null when it cannot be loaded; `why` (if given) then says
// why, in Czech.
const TPqLibrary* Pq(std::string* why = nullptr);
