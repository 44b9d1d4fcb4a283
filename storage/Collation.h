#pragma once
// Czech collation, whatever the host locale: texts compared without regard to
// letter case, with Czech alphabet order (CH after H, Č after C, ...).
//
// The order comes from ICU, loaded the first time a text is compared
// (storage/SharedLibrary.h): linked, its three libraries were loaded and
// bound at every start of the command-line program, which sorts nothing in
// most commands. Without ICU the texts are ordered by their bytes (the code
// point order of UTF-8): a list may then show "Čech" after "Zeman", but no
// text is changed, merged or left out, and the trace log says why once.

#include <string>
#include <string_view>

// A byte string whose memcmp order is the Czech case-insensitive order.
std::string CzechSortKey(std::string_view utf8);
// <0, 0, >0 like strcmp.
int CzechCompare(std::string_view a, std::string_view b);

// False when the Czech order is not to be had (ICU cannot be loaded or has
// no collator); `why` (if given) then says why, in Czech.
bool CzechCollationAvailable(std::string* why = nullptr);
// The soname of ICU's collation library this build was made against
// ("libicui18n.so.72"), for tests of a machine without it.
const char* CollationLibrarySoname();
