#pragma once
// A QR code symbol (error correction level M, byte mode) and its drawing as
// SVG for the HTML documents.

#include <string>
#include <vector>

struct TQrSymbol {
  int width = 0;           // modules per side, without the quiet zone
  std::vector<bool> dark;  // width × width, row by row
  bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// False (and `symbol` empty) for an empty text, one too long for any
// version at level M, or when libqrencode cannot be loaded: `why` (if
// given) then says so, in Czech.
bool EncodeQrSymbol(const std::string& bytes, TQrSymbol& symbol, std::string* why = nullptr);

// The quiet zone around the symbol, in modules (the minimum readers expect).
inline constexpr int kQrQuietZone = 4;

// An inline <svg> of the symbol with its quiet zone, one unit per module, a
// white background and one path of dark squares. It has no size of its own:
// the template's style sets it.
std::string QrSvg(const TQrSymbol& symbol);
