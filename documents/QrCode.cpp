#include "documents/QrCode.h"

#include <qrencode.h>

#include <memory>

#include "storage/NumberText.h"
#include "storage/SharedLibrary.h"

namespace {

// libqrencode, loaded when a payment code is first drawn
// (storage/SharedLibrary.h): most runs print no document.
constexpr const char* kQrSoname = "libqrencode.so.4";

struct TQrLibrary {
  decltype(&QRcode_encodeData) encodeData;
  decltype(&QRcode_free) free;
};

std::string BindQr(TSharedLibrary& library, TQrLibrary& a) {
  library.Bind("QRcode_encodeData", a.encodeData);
  library.Bind("QRcode_free", a.free);
  return "";
}

const TQrLibrary* Qr(std::string* why) {
  return LibraryOnce<TQrLibrary>(kQrSoname, "libqrencode", BindQr, why);
}

}  // namespace

bool EncodeQrSymbol(const std::string& bytes, TQrSymbol& symbol, std::string* why) {
  symbol = TQrSymbol{};
  if (bytes.empty()) return false;
  const TQrLibrary* qr = Qr(why);
  if (!qr) return false;
  // Byte mode keeps UTF-8 exactly as it is; version 0 lets the library pick
  // the smallest that holds the text.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      qr->encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()), 0,
                     QR_ECLEVEL_M),
      qr->free);
  if (!code || code->width <= 0) return false;
  symbol.width = code->width;
  const size_t n = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  symbol.dark.resize(n);
  for (size_t i = 0; i < n; ++i) symbol.dark[i] = (code->data[i] & 1) != 0;
  return true;
}

std::string QrSvg(const TQrSymbol& symbol) {
  const std::string side = DotInteger(symbol.width + 2 * kQrQuietZone);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                    "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                    "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
  // Runs of dark modules in a row are one rectangle: a third of the path.
  for (int y = 0; y < symbol.width; ++y) {
    int x = 0;
    while (x < symbol.width) {
      if (!symbol.Dark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < symbol.width && symbol.Dark(x, y)) ++x;
      svg += "M" + DotInteger(start + kQrQuietZone) + " " + DotInteger(y + kQrQuietZone) + "h" +
             DotInteger(x - start) + "v1h-" + DotInteger(x - start) + "z";
    }
  }
  svg += "\"/></svg>";
  return svg;
}
