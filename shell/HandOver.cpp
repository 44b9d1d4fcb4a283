/*
 * Converts a command line between its argument list, the 0xFF-separated hand-over text, and the
 * bytes of the two copy-data message kinds that a second start sends. The Windows-1250 kind is the
 * hand-over form recoded piece by piece, with a closing zero byte. The UTF-8 kind ends each
 * argument with a zero byte and is turned back into the hand-over form when received. Splitting
 * drops empty pieces, so an empty argument is lost on the way.
 */
#include "shell/HandOver.h"

#include <filesystem>

#include "storage/Codec.h"

namespace {
constexpr char kSeparator = static_cast<char>(0xFF);
}

std::string HandOverForm(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    out += a;
    out.push_back(kSeparator);
  }
  return out;
}

// Example: "a" 0xFF 0xFF "b" 0xFF gives {"a", "b"}. A last piece is kept even when no separator
// closes it.
std::vector<std::string> SplitHandOver(const std::string& handOver) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : handOver) {
    if (c == kSeparator) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::string CommandLineTraceText(const std::string& handOver, bool handedOver) {
  std::string text = handedOver ? "Command line handed over:" : "Command line:";
  for (const std::string& piece : SplitHandOver(handOver)) text += " \"" + piece + "\"";
  return text;
}

std::string HandOverMessageBytes(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    out += Utf8ToCp1250(a);
    out.push_back(kSeparator);
  }
  out.push_back('\0');
  return out;
}

std::string HandOverFromMessageBytes(const std::string& bytes) {
  std::string text = bytes;
  // One closing zero is removed, whether or not the sender added it.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  // Decode piece by piece so that the 0xFF separators stay bytes.
  std::string out;
  std::string piece;
  for (char c : text) {
    if (c == kSeparator) {
      out += Cp1250ToUtf8(piece);
      out.push_back(kSeparator);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  // This is the text after the last separator, which is empty for a well-formed message.
  out += Cp1250ToUtf8(piece);
  return out;
}

std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& arguments, const std::string& currentDir) {
  std::vector<std::string> out;
  for (const std::string& a : arguments) {
    // Empty names, names starting with "/", and any name when the current folder is unknown pass
    // unchanged. For example, "/home/u" with "a/../b.txt" gives "/home/u/b.txt".
    if (a.empty() || a[0] == '/' || currentDir.empty()) {
      out.push_back(a);
      continue;
    }
    out.push_back((std::filesystem::path(currentDir) / a).lexically_normal().string());
  }
  return out;
}

std::string HandOverUtf8MessageBytes(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    out += a;
    out.push_back('\0');
  }
  return out;
}

std::string HandOverFromMessage(uint32_t dwData, const std::string& bytes) {
  if (dwData == kHandOverWindows1250) return HandOverFromMessageBytes(bytes);
  // Any other dwData yields the empty text, which splits into no arguments.
  if (dwData != kHandOverUtf8) return std::string();
  std::vector<std::string> arguments;
  std::string piece;
  for (char c : bytes) {
    if (c == '\0') {
      if (!piece.empty()) arguments.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) arguments.push_back(piece);
  return HandOverForm(arguments);
}
