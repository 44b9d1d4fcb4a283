/*
 * Loads libzip at run time and fills a table of its function pointers. Zip hands the library's
 * file name, a display name, the binding function and the caller's `why` to LibraryOnce, and
 * returns what that gives back: the filled table, or null with a reason.
 */
#include "exchange/ZipLibrary.h"

#include "storage/SharedLibrary.h"

namespace {

// The name of libzip's interface 4 (1.0 and later), whose functions these are.
constexpr const char* kSoname = "libzip.so.4";

// Binds each field of the table to the libzip export of the same name with the zip_ prefix. The
// field types come from zip.h, so each pointer carries the signature declared there.
std::string BindFunctions(TSharedLibrary& library, TZipLibrary& a) {
  library.Bind("zip_close", a.close);
  library.Bind("zip_dir_add", a.dir_add);
  library.Bind("zip_discard", a.discard);
  library.Bind("zip_error_code_system", a.error_code_system);
  library.Bind("zip_error_code_zip", a.error_code_zip);
  library.Bind("zip_error_fini", a.error_fini);
  library.Bind("zip_error_init", a.error_init);
  library.Bind("zip_error_set", a.error_set);
  library.Bind("zip_error_system_type", a.error_system_type);
  library.Bind("zip_error_to_data", a.error_to_data);
  library.Bind("zip_file_add", a.file_add);
  library.Bind("zip_get_error", a.get_error);
  library.Bind("zip_open_from_source", a.open_from_source);
  library.Bind("zip_register_cancel_callback_with_state", a.register_cancel_callback_with_state);
  library.Bind("zip_set_file_compression", a.set_file_compression);
  library.Bind("zip_source_buffer", a.source_buffer);
  library.Bind("zip_source_free", a.source_free);
  library.Bind("zip_source_function", a.source_function);
  library.Bind("zip_source_function_create", a.source_function_create);
  library.Bind("zip_source_make_command_bitmap", a.source_make_command_bitmap);
  library.Bind("zip_stat_init", a.stat_init);
  return "";
}

}  // namespace

const TZipLibrary* Zip(std::string* why) {
  return LibraryOnce<TZipLibrary>(kSoname, "libzip", BindFunctions, why);
}
