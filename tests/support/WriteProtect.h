#pragma once
// Makes a file or folder unwritable for the length of a test, through the
// file layer's own fault (storage/IoFaults.h, ReadOnly): the entry cannot be
// written, deleted or renamed, and nothing is created in, deleted from or
// renamed within it. Permission bits stop nothing for root, and the
// immutable attribute is not there in every container, so the fault is what
// makes such a test run alike everywhere. The protection follows the entry
// if the code under test moves it.

#include <string>

#include "storage/IoFaults.h"

class TWriteProtect {
 public:
  explicit TWriteProtect(const std::string& path) : path_(path) {
    AddIoFaultForTests({path_, TIoFaultKind::ReadOnly});
  }
  ~TWriteProtect() { RemoveIoFaultForTests(path_, TIoFaultKind::ReadOnly); }
  TWriteProtect(const TWriteProtect&) = delete;
  TWriteProtect& operator=(const TWriteProtect&) = delete;

 private:
  std::string path_;
};
