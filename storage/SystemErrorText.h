#pragma once
// What a failed system call means, said in Czech for the user's message
// boxes: the host's own texts (and libraries' English ones) would put a
// foreign sentence into a Czech message.

#include <string>

// "Na disku není dost místa." for ENOSPC and so on; an error without a text
// of its own gives "Chyba systému (kód N)."
std::string SystemErrorText(int error);
