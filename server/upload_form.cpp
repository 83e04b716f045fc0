/*
 * Reads the game's multipart/form-data upload strictly and whole. FormBoundary takes the boundary
 * out of the Content-Type header. ParseForm then walks the body from delimiter to delimiter,
 * reading each part's header lines for its Content-Disposition name and cutting the content off at
 * the next CR LF plus delimiter. Any deviation gives nullopt for the whole body, never a partial
 * map.
 */
#include "server/upload_form.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace gallery {
namespace {

// The cast to unsigned char keeps bytes from 128 up valid for tolower. With equal sizes, as
// Parameter uses it, this is a case-blind equality test.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of the parameter `key` in "; key=value; key2="value"", quoted or
// not; nullopt when it is missing or empty.
std::optional<std::string> Parameter(std::string_view params, std::string_view key) {
  // Pieces are cut at each ";", including the one before the first. For "; name=a" that first
  // piece is empty and, having no "=", is passed over.
  while (!params.empty()) {
    std::size_t semi = params.find(';');
    std::string_view piece = Trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = Trim(piece.substr(0, eq));
    std::string_view value = Trim(piece.substr(eq + 1));
    // The first piece whose name matches decides the result: a bad value there ends the search
    // with nullopt, and later pieces are not tried.
    if (name.size() != key.size() || !StartsWithNoCase(name, key)) continue;
    // Quotes come off only as a pair, so a lone or inner quote stays and is refused below.
    // `name=""` becomes empty and is refused too.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.empty() || value.find('"') != std::string_view::npos) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

// The field name of a part's Content-Disposition line, which must say form-data.
std::optional<std::string> FieldName(std::string_view line) {
  // Only its length is used, since the caller has already matched this prefix case-blind.
  static constexpr std::string_view kHeader = "content-disposition:";
  std::string_view value = Trim(line.substr(kHeader.size()));
  static constexpr std::string_view kType = "form-data";
  if (!StartsWithNoCase(value, kType)) return std::nullopt;
  value.remove_prefix(kType.size());
  if (!value.empty() && Trim(value).front() != ';') return std::nullopt;
  return Parameter(value, "name");
}

}  // namespace

std::optional<std::string> FormBoundary(std::string_view contentType) {
  static constexpr std::string_view kType = "multipart/form-data";
  contentType = Trim(contentType);
  if (!StartsWithNoCase(contentType, kType)) return std::nullopt;
  contentType.remove_prefix(kType.size());
  if (!contentType.empty() && Trim(contentType).front() != ';') return std::nullopt;
  auto boundary = Parameter(contentType, "boundary");
  if (!boundary || boundary->size() > 70) return std::nullopt;
  for (char c : *boundary) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      return std::nullopt;
    }
  }
  return boundary;
}

std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body,
                                                            std::string_view boundary,
                                                            std::size_t maxParts) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  // Every delimiter after the first begins with CR LF, which belongs to it and not to the content
  // before it. The searcher is built once and serves all parts.
  const std::string nextDelimiter = "\r\n" + delimiter;
  const std::boyer_moore_horspool_searcher findDelimiter(nextDelimiter.begin(),
                                                         nextDelimiter.end());
  // No preamble is allowed. A body shorter than the delimiter compares fewer bytes and fails.
  if (body.substr(0, delimiter.size()) != delimiter) return std::nullopt;
  std::size_t pos = delimiter.size();
  std::map<std::string, std::string> fields;
  for (;;) {
    // The two bytes after a delimiter decide: "--" closes the form, CR LF starts a part, and
    // anything else or the body's end refuses it.
    const std::string_view after = body.substr(pos, 2);
    if (after == "--") return fields;
    if (after != "\r\n") return std::nullopt;
    pos += 2;
    // The part's header lines, up to the empty one.
    std::optional<std::string> name;
    for (int lines = 0;; ++lines) {
      const std::size_t end = body.find("\r\n", pos);
      // The count is checked before each read, so a part has at most eight header lines before the
      // empty one.
      if (end == std::string_view::npos || lines > 8) return std::nullopt;
      const std::string_view line = body.substr(pos, end - pos);
      pos = end + 2;
      if (line.empty()) break;
      if (StartsWithNoCase(line, "content-disposition:")) {
        if (name) return std::nullopt;
        name = FieldName(line);
        if (!name) return std::nullopt;
      }
    }
    if (!name) return std::nullopt;
    // Content may hold any bytes, CR LF included; only the full CR LF and delimiter ends it.
    const auto found =
        std::search(body.begin() + static_cast<std::ptrdiff_t>(pos), body.end(), findDelimiter);
    if (found == body.end()) return std::nullopt;
    const std::size_t end = static_cast<std::size_t>(found - body.begin());
    // The limit is checked before adding, so with maxParts 16 a seventeenth part refuses the form.
    if (fields.size() >= maxParts ||
        !fields.emplace(*name, std::string(body.substr(pos, end - pos))).second) {
      return std::nullopt;
    }
    pos = end + nextDelimiter.size();
  }
}

}  // namespace gallery
