#pragma once
// Another program's output, and whether it is installed, for tests that
// check what our documents look like to real readers.

#include <string>
#include <vector>

#include "documents/ProgramRunner.h"

inline std::string Capture(const std::string& program, const std::vector<std::string>& args) {
  TSpawnedProgram p;
  if (!p.Start(program, args, "")) return "<not started>";
  p.Wait();
  return p.Result().output;
}

inline bool HaveProgram(const char* name, const char* versionOption) {
  TSpawnedProgram p;
  return p.Start(name, {versionOption}, "") && (p.Wait(), p.Result().exitCode == 0);
}
