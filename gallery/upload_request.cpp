#include "gallery/upload_request.h"

#include "common/globals.h"
#include "platform/system.h"

namespace {

const char kBoundaryAlphabet[] = "yxcvbnmasdfghjklqwertzuiopYXCVBNMASDFGHJKLQWERTZUIOP0123456789";

}  // namespace

std::string DrawDelimiterLine() {
  plat::SeedRnd(plat::Millisecs());
  std::string line = "------------";
  // Rand(1, 62) - 1 indexes the 62 characters of the alphabet, so the line is 34 characters long
  // and the boundary after substr(2) is 32.
  for (int i = 0; i < 22; ++i) line += kBoundaryAlphabet[plat::Rand(1, 62) - 1];
  return line;
}

std::vector<std::string> BuildRequestLines(const std::string& script, const std::string& host,
                                           const UploadValues& values,
                                           const std::string& delimiterLine) {
  // The indices that follow depend on this block being exactly 13 lines, with its blank line at
  // 12.
  std::vector<std::string> requestLines = {
      "POST " + script + " HTTP/1.1",
      "User-Agent: Floravia",
      "Host: " + host,
      "Accept: text/html, image/png, image/jpeg, image/gif, image/x-xbitmap, */*",
      "Accept-Language: de, en",
      "Accept-Charset: windows-1252;q=1.0, utf-8;q=1.0, utf-16;q=1.0, iso-8859-1;q=0.6, *;q=0.1",
      "Accept-Encoding: deflate, gzip, x-gzip, identity, *;q=0",
      "Referer: " + ogReferer,
      "Connection: Keep-Alive, TE",
      "TE: deflate, gzip, chunked, identity, trailers",
      "Content-length: ?",
      "Content-Type: multipart/form-data; boundary=" + delimiterLine.substr(2),
      "",
  };
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &values.name},       {"autor", &values.author},    {"csum", &values.playerId},
      {"save", &values.gardenText}, {"thumb", &values.thumbText},
  };
  for (const auto& [field, value] : fields) {
    requestLines.push_back(delimiterLine);
    requestLines.push_back(std::string("Content-Disposition: form-data; name=\"") + field + "\"");
    requestLines.push_back("");
    requestLines.push_back(*value);
  }
  requestLines.push_back(delimiterLine);
  requestLines.push_back("");
  requestLines.push_back("");

  // From the header's blank line through the bare closing delimiter, each
  // line with its CR LF: the header's blank line is counted, the closing
  // "--" is not.
  std::size_t length = 0;
  // Each line adds its size plus 2, so the header's blank line alone adds 2.
  for (std::size_t i = 12; i <= kClosingDelimiterLine; ++i) length += requestLines[i].size() + 2;
  requestLines[10] = "Content-length: " + std::to_string(length);
  return requestLines;
}
