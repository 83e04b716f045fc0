/*
 * Cuts text at the first one-character separator, and Explode keeps repeating that cut on the
 * remainder.
 */
#include "common/strings.h"

namespace {

std::string::size_type FindSep(const std::string& text, const std::string& sep) {
  // Any other separator length gives npos, so callers treat the text as having no separator.
  if (sep.size() != 1) return std::string::npos;
  return text.find(sep[0]);
}

}  // namespace

std::string FirstString(const std::string& text, const std::string& sep) {
  const auto pos = FindSep(text, sep);
  return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string SecondString(const std::string& text, const std::string& sep) {
  const auto pos = FindSep(text, sep);
  return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

std::vector<std::string> Explode(const std::string& text, const std::string& sep) {
  std::vector<std::string> list;
  list.push_back(FirstString(text, sep));
  std::string rest = SecondString(text, sep);
  // Runs at least once, so "a" gives "a" and "". For "a&b&", the piece "b" leaves an empty rest
  // that ends the loop, so the result is "a" and "b" with no empty third item.
  do {
    list.push_back(FirstString(rest, sep));
    rest = SecondString(rest, sep);
  } while (!rest.empty());
  return list;
}

std::string WithoutExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}
