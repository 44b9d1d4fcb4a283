#pragma once
// Templates of frequent actions made in the program: lines of the record
// editor written as one value of the settings section "frequentactions", in
// the form ParseActionTemplate (ActivityImport.h) reads:
//   icon@colour@count@price@text|||@count@price@text|||...
// The first line must be an activity and every further line a material, as
// the format says; a negative price cannot be written (the reader takes it
// for the hourly rate), nor what the format does not hold: purchase prices,
// the invoice mark, a material's own colour and icon.
//
// Texts are written so that they read back as they are: line breaks become
// blanks (a value is one line of the file), outer blanks go, and a text that
// holds "|||" or ends in "|" has its bars written as "¦" (a bar there would
// end the line's segment).
//
// The list of templates is kept as the section's key=value pairs, so that
// templates written by hand stay byte for byte as they were when others are
// added, renamed, deleted or moved.

#include <string>
#include <utility>
#include <vector>

#include "storage/Activities.h"

using TTemplateEntries = std::vector<std::pair<std::string, std::string>>;

// The longest name kept, in characters.
inline constexpr size_t kTemplateNameLimit = 60;

// What stands in the way of writing these lines as one template, as a
// message for the user; "" when they can be written.
std::string TemplateLinesProblem(const TActRecordList& lines);
// The template value of the lines (TemplateLinesProblem must be "").
std::string EncodeActionTemplate(const TActRecordList& lines);

// The name as it would be stored: blanks at both ends and line breaks gone.
std::string CleanTemplateName(const std::string& name);
// What is wrong with a (cleaned) name as a key of the section; "" when it
// can be one.
std::string TemplateNameProblem(const std::string& name);
// Index of the entry with this name (letter case aside, as the settings
// match keys), or -1. `except` is left out of the search.
int FindTemplate(const TTemplateEntries& entries, const std::string& name, int except = -1);

// Puts the template in: in place of the entry with the same name when
// there is one, else at the end. Returns its index.
int PutTemplate(TTemplateEntries& entries, const std::string& name, const std::string& value);
// Moves entry `index` by `delta` places (within bounds); the new index.
int MoveTemplate(TTemplateEntries& entries, int index, int delta);
