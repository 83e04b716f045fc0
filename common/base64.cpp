/*
 * Encodes bytes to base64 three at a time, padding a short last group with "=" and breaking lines
 * every 76 characters.
 */
#include "common/base64.h"

#include <cstdint>

std::string base64_enc(const std::string& data, int finalBreak) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters per three bytes, plus CR LF for each 57 bytes (19 groups make one line), with
  // slack for the padding.
  out.reserve(data.size() / 3 * 4 + data.size() / 57 * 2 + 8);
  int lineLength = 0;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t left = data.size() - i;
    const std::uint32_t a = static_cast<unsigned char>(data[i]);
    const std::uint32_t b = left > 1 ? static_cast<unsigned char>(data[i + 1]) : 0;
    const std::uint32_t c = left > 2 ? static_cast<unsigned char>(data[i + 2]) : 0;
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 3) << 4) | (b >> 4)];
    // One byte "M" (77) gives "TQ==": 19 and 16 index the alphabet, and the rest is padding.
    out += left > 1 ? kAlphabet[((b & 15) << 2) | (c >> 6)] : '=';
    out += left > 2 ? kAlphabet[c & 63] : '=';
    lineLength += 4;
    if (lineLength == 76) {
      out += "\r\n";
      lineLength = 0;
    }
  }
  if (finalBreak != 0 && lineLength != 0) out += "\r\n";
  return out;
}
