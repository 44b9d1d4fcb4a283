#pragma once
// The user guide: HTML pages in the folder "help" of the program folder, a
// page per window, opened locally by the desktop's browser.

#include <string>

inline constexpr const char* kHelpFolder = "help";
inline constexpr const char* kHelpContents = "index.html";

struct THelpPage {
  std::string path;   // real path of the page; empty when there is no guide
  std::string topic;  // the part after "#", empty for the page's top
};

// The page of a help file ("autoform.html", or "addtocardb.html#manuf" with a
// topic): that page of the guide; the guide's contents, at the top, when the
// page is missing; an empty path when the guide itself is missing (or the
// name would leave the guide's folder).
THelpPage FindHelpPage(const std::string& helpFile);
