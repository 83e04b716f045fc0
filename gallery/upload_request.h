// The gallery upload request, as a table of lines: an HTTP/1.1 POST whose
// body is multipart/form-data with the fields name, autor, csum, save and
// thumb. Its bytes are fixed to the letter (the gallery scripts were written
// against them), odd header names included.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Lines 0 to 35 are sent; 33 is the bare delimiter line, sent with "--"
// after it as the closing delimiter.
constexpr std::size_t kRequestLineCount = 36;
constexpr std::size_t kClosingDelimiterLine = 33;

// "------------" and 22 characters of the boundary alphabet, drawn from the
// program's generator after seeding it from the millisecond clock.
std::string DrawDelimiterLine();

struct UploadValues {
  std::string name;        // the garden name
  std::string author;      // the player's name
  std::string playerId;    // sent as csum
  std::string gardenText;  // the garden file, byte for byte
  std::string thumbText;   // the JPEG thumbnail in Base64 lines
};

// requestLines with its Content-length counted. host goes into the Host
// line as it stands (host, or host:port).
std::vector<std::string> BuildRequestLines(const std::string& script, const std::string& host,
                                           const UploadValues& values,
                                           const std::string& delimiterLine);
