/*
 * Draws a graph as SVG text. Each drawing call appends one element to `body_`, `Clear` starts
 * `body_` again with a background rectangle, and `Document` wraps the body in a root element sized
 * `width_` by `height_`. Colours arrive with red in the low byte.
 */
#include "documents/SvgGraphCanvas.h"

#include <algorithm>
#include <cstdio>

#include "storage/Codec.h"
#include "storage/NumberText.h"

namespace {

std::string Colour(uint32_t bgr) {
  char buf[8];
  // Red is taken from the low byte: 0x0000FF gives "#FF0000". The buffer holds the seven
  // characters and the terminator.
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buf;
}

// Character data and attribute values: markup characters become entities,
// control characters (not allowed in XML) blanks.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Bytes of 0x80 and above pass unchanged, so multi-byte UTF-8 characters survive.
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) out += ' ';
        else out += ch;
    }
  }
  return out;
}

}  // namespace

void TSvgGraphCanvas::Clear(uint32_t color) {
  body_.clear();
  body_ += "<rect x=\"0\" y=\"0\" width=\"" + DotInteger(width_) + "\" height=\"" + DotInteger(height_) +
           "\" fill=\"" + Colour(color) + "\"/>\n";
}

void TSvgGraphCanvas::Line(int x1, int y1, int x2, int y2, uint32_t color, int width, bool dashed) {
  // Pixel centres, so that a one-pixel line covers one pixel column or row;
  // SVG numbers take a full stop whatever the desktop's locale.
  body_ += "<line x1=\"" + DotFixed(x1 + 0.5, 1) + "\" y1=\"" + DotFixed(y1 + 0.5, 1) + "\" x2=\"" + DotFixed(x2 + 0.5, 1) +
           "\" y2=\"" + DotFixed(y2 + 0.5, 1) + "\" stroke=\"" + Colour(color) + "\" stroke-width=\"" +
           DotInteger(width < 1 ? 1 : width) + "\"" + (dashed ? " stroke-dasharray=\"4,3\"" : "") + "/>\n";
}

// A rectangle that is empty or inverted adds nothing.
void TSvgGraphCanvas::FillRect(int left, int top, int right, int bottom, uint32_t color) {
  if (right <= left || bottom <= top) return;
  char buf[160];
  std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"none\"/>\n", left, top,
                right - left, bottom - top, Colour(color).c_str());
  body_ += buf;
}

// Counts characters rather than bytes: "Škoda" is 5 characters, 6 bytes, giving 30 pixels.
int TSvgGraphCanvas::TextWidth(const std::string& text) const { return 6 * static_cast<int>(Utf8Length(text)); }

// Adding 10, the font size, puts the baseline one text height below the given top.
void TSvgGraphCanvas::Text(int x, int y, const std::string& text, uint32_t color) {
  // y is the top of the text; SVG places the baseline.
  body_ += "<text x=\"" + DotInteger(x) + "\" y=\"" + DotInteger(y + 10) + "\" fill=\"" + Colour(color) +
           "\">" + Escaped(text) + "</text>\n";
}

// The same width and height go into the `viewBox`, so one unit is one pixel.
std::string TSvgGraphCanvas::Document() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         DotInteger(width_) + "\" height=\"" + DotInteger(height_) + "\" viewBox=\"0 0 " +
         DotInteger(width_) + " " + DotInteger(height_) +
         "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"10\" shape-rendering=\"crispEdges\">\n" + body_ +
         "</svg>\n";
}
