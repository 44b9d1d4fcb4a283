#pragma once
// Numbers that several seats must never issue twice (document numbers),
// kept on the server in garvel_counters and issued under a server lock.

#include <cstdint>
#include <string>

#include "storage/ServerConnection.h"

// The next number of the counter `name`: one more than the larger of the
// last number it issued and `atLeast` (what the caller finds in use
// elsewhere, say the highest document number among the shared folder's
// files). Two seats asking at once get different numbers. Raises
// EServerError.
int64_t IssueServerNumber(TServerConnection& connection, const std::string& name, int64_t atLeast);
