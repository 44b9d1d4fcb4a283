#pragma once
// libzip, loaded the first time a backup is written (see
// storage/SharedLibrary.h): linked, it brings the TLS, bzip2 and xz
// libraries into every start of both programs.

#include <zip.h>

#include <string>

struct TZipLibrary {
  decltype(&zip_close) close;
  decltype(&zip_dir_add) dir_add;
  decltype(&zip_discard) discard;
  decltype(&zip_error_code_system) error_code_system;
  decltype(&zip_error_code_zip) error_code_zip;
  decltype(&zip_error_fini) error_fini;
  decltype(&zip_error_init) error_init;
  decltype(&zip_error_set) error_set;
  decltype(&zip_error_system_type) error_system_type;
  decltype(&zip_error_to_data) error_to_data;
  decltype(&zip_file_add) file_add;
  decltype(&zip_get_error) get_error;
  decltype(&zip_open_from_source) open_from_source;
  decltype(&zip_register_cancel_callback_with_state) register_cancel_callback_with_state;
  decltype(&zip_set_file_compression) set_file_compression;
  decltype(&zip_source_buffer) source_buffer;
  decltype(&zip_source_free) source_free;
  decltype(&zip_source_function) source_function;
  decltype(&zip_source_function_create) source_function_create;
  decltype(&zip_source_make_command_bitmap) source_make_command_bitmap;
  decltype(&zip_stat_init) stat_init;
};

// The library, or null when it cannot be loaded; `why` (if given) then says
// why, in Czech.
const TZipLibrary* Zip(std::string* why = nullptr);
