/*
 * Maps a help file name with an optional "#topic" to a page in the guide folder under the program
 * folder. If that page is missing it falls back to the contents page, and if that is missing too
 * it returns an empty path.
 */
#include "shell/Help.h"

#include <filesystem>
#include <system_error>

#include "storage/FileSystemSetup.h"

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

THelpPage FindHelpPage(const std::string& helpFile) {
  THelpPage page;
  if (!FileSystemsReady()) return page;
  const std::filesystem::path guide = std::filesystem::path(FileSystemFolders().programDir) / kHelpFolder;
  const size_t hash = helpFile.find('#');
  // Without "#", find gives npos and the whole name is the file; "addtocardb.html#manuf" splits
  // into "addtocardb.html" and "manuf".
  const std::string file = helpFile.substr(0, hash);
  // Help names are the program's own; still, none reaches outside the guide.
  const bool plain = !file.empty() && file.find('/') == std::string::npos && file.find('\\') == std::string::npos &&
                     file != "." && file != "..";
  if (plain && IsRegularFile(guide / file)) {
    page.path = (guide / file).string();
    if (hash != std::string::npos) page.topic = helpFile.substr(hash + 1);
    return page;
  }
  if (IsRegularFile(guide / kHelpContents)) page.path = (guide / kHelpContents).string();
  return page;
}
