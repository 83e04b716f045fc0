/*
 * An INI-like file of sections, each named by a root number and a key path and holding name=value
 * pairs. Load parses the whole file into sections_, the accessors work on that copy, and Save
 * writes all of it back atomically. Each Reg* function opens a fresh store, so every call reads
 * the entire file, and each call that changes it rewrites it whole.
 */
#include "common/settings_store.h"

#include <cstdio>

#include "common/globals.h"
#include "platform/files.h"

namespace {

// These characters would end a line, be taken for a section bracket or be read as the separator,
// so they go out as %XX.
bool NeedsEscape(unsigned char c) {
  return c < 32 || c == 127 || c == '%' || c == '=' || c == '[' || c == ']';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string TSettingsStore::Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string TSettingsStore::Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands, so text that never went through
    // Escape reads back unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string TSettingsStore::SectionName(std::uint32_t root, const std::string& key) {
  char buf[16];
  // The root is written as eight uppercase hex digits: root 1 and key "a\b" give "00000001\a\b".
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(root));
  return std::string(buf) + "\\" + key;
}

void TSettingsStore::Load() {
  sections_.clear();
  auto in = plat::LineReader::Open(path_);
  if (!in) return;
  // This points into sections_, whose element references stay valid as later sections are added.
  // Lines before the first header and lines without "=" are dropped, and a repeated name keeps its
  // last value.
  std::map<std::string, std::string>* current = nullptr;
  while (!in->Eof()) {
    const std::string line = in->ReadLine();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header reopens the same section, so its entries merge.
      current = &sections_[Unescape(line.substr(1, line.size() - 2))];
      continue;
    }
    const auto eq = line.find('=');
    if (current == nullptr || eq == std::string::npos) continue;
    (*current)[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
  }
}

bool TSettingsStore::Save() const {
  plat::LineWriter out;
  for (const auto& [section, values] : sections_) {
    out.WriteLine("[" + Escape(section) + "]");
    for (const auto& [name, value] : values) out.WriteLine(Escape(name) + "=" + Escape(value));
  }
  return plat::WriteFileAtomic(path_, out.Text());
}

bool TSettingsStore::HasKey(std::uint32_t root, const std::string& key) const {
  return sections_.count(SectionName(root, key)) != 0;
}

void TSettingsStore::CreateKey(std::uint32_t root, const std::string& key) {
  // operator[] adds an empty section, which Save writes as a bare header line.
  sections_[SectionName(root, key)];
}

void TSettingsStore::Write(std::uint32_t root, const std::string& key, const std::string& name,
                           const std::string& value) {
  sections_[SectionName(root, key)][name] = value;
}

std::optional<std::string> TSettingsStore::Read(std::uint32_t root, const std::string& key,
                                                const std::string& name) const {
  const auto section = sections_.find(SectionName(root, key));
  if (section == sections_.end()) return std::nullopt;
  const auto value = section->second.find(name);
  if (value == section->second.end()) return std::nullopt;
  return value->second;
}

std::string SettingsStorePath() { return myDocsFolder + "/store.ini"; }

int RegCreateKey(std::uint32_t root, const std::string& path) {
  TSettingsStore store(SettingsStorePath());
  store.Load();
  // An existing key is not rewritten and returns 0; the result is 1 only when the save fails.
  if (store.HasKey(root, path)) return 0;
  store.CreateKey(root, path);
  return store.Save() ? 0 : 1;
}

int RegWriteString(std::uint32_t root, const std::string& path, const std::string& name,
                   const std::string& value) {
  TSettingsStore store(SettingsStorePath());
  store.Load();
  store.Write(root, path, name, value);
  return store.Save() ? 0 : 1;
}

std::string RegReadString(std::uint32_t root, const std::string& path, const std::string& name,
                          int maxLen) {
  TSettingsStore store(SettingsStorePath());
  store.Load();
  std::string value = store.Read(root, path, name).value_or(std::string());
  // A negative maxLen keeps the whole value; a missing section or name gives an empty string.
  if (maxLen >= 0 && value.size() > static_cast<std::size_t>(maxLen)) value.resize(maxLen);
  return value;
}
