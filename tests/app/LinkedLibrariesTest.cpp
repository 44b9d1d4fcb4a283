#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The libraries a program names for the dynamic loader (its DT_NEEDED
// entries), read from its section headers; empty with a failure when the
// file is not a 64-bit ELF program.
std::vector<std::string> NeededLibraries(const std::string& path) {
  std::vector<std::string> needed;
  std::ifstream in(path, std::ios::binary);
  auto readAt = [&in](uint64_t offset, void* to, size_t n) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
  };
  Elf64_Ehdr header{};
  if (!readAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
    ADD_FAILURE() << path << " is not a 64-bit ELF file";
    return needed;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!readAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) {
    ADD_FAILURE() << path << ": section headers cut short";
    return needed;
  }
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_DYNAMIC || s.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[s.sh_link];
    std::vector<char> text(strings.sh_size + 1, '\0');
    std::vector<Elf64_Dyn> entries(s.sh_size / sizeof(Elf64_Dyn));
    if (!readAt(strings.sh_offset, text.data(), strings.sh_size) ||
        !readAt(s.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn))) {
      ADD_FAILURE() << path << ": dynamic section cut short";
      return needed;
    }
    for (const Elf64_Dyn& d : entries)
      if (d.d_tag == DT_NEEDED && d.d_un.d_val < strings.sh_size) needed.emplace_back(text.data() + d.d_un.d_val);
  }
  return needed;
}

}  // namespace

// Libraries that only a few functions use are loaded when those first run
// (the network, backups, XML documents, sorting, sheets, payment codes):
// linked, they and what they bring would be loaded and bound at every start
// of both programs. The desktop gets ICU through Qt anyway, so ICU is
// checked in garvelctl only.
TEST(LinkedLibraries, ProgramsDoNotLoadRarelyUsedLibrariesAtStart) {
  const std::vector<std::string> rarelyUsed = {"libcurl", "libzip", "libxml2", "libpq", "libcrypto", "libssl",
                                                 "libbz2", "liblzma", "libgssapi_krb5", "libldap", "libcsv",
                                                 "libqrencode"};
  const std::vector<std::string> rarelyUsedByTheCommands = {"libicui18n", "libicuuc", "libicudata"};
  for (const char* program : {"garvelctl", "garvel"}) {
    const std::string path = std::string(GARVEL_TEST_BIN_DIR) + "/" + program;
    if (std::string(program) == "garvel" && !std::ifstream(path)) continue;  // built without the desktop
    const std::vector<std::string> needed = NeededLibraries(path);
    EXPECT_FALSE(needed.empty()) << path;
    bool libc = false;
    for (const std::string& library : needed) {
      libc = libc || library.rfind("libc.so", 0) == 0;
      for (const std::string& rare : rarelyUsed)
        EXPECT_NE(library.rfind(rare + ".so", 0), 0u) << program << " names " << library;
      if (std::string(program) == "garvelctl") {
        for (const std::string& rare : rarelyUsedByTheCommands)
          EXPECT_NE(library.rfind(rare + ".so", 0), 0u) << program << " names " << library;
      }
    }
    EXPECT_TRUE(libc) << path;  // the reading itself works
  }
}
