// Named text values under a root and a key path, kept from run to run in
// "store.ini" in the per-user folder.
//
// File format: one section per key, "[RRRRRRRR\Key\Path]" with the root in
// eight upper-case hex digits, followed by its "name=value" lines. In
// section names, value names and values every byte below 32, 127, "%",
// "=", "[" and "]" is written as "%" and two upper-case hex digits, so any
// text reads back unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class TSettingsStore {
 public:
  explicit TSettingsStore(std::string path) : path_(std::move(path)) {}

  // A missing or unreadable file gives an empty store.
  void Load();
  // Atomically; false when the file could not be written.
  bool Save() const;

  bool HasKey(std::uint32_t root, const std::string& key) const;
  void CreateKey(std::uint32_t root, const std::string& key);
  void Write(std::uint32_t root, const std::string& key, const std::string& name,
             const std::string& value);
  std::optional<std::string> Read(std::uint32_t root, const std::string& key,
                                  const std::string& name) const;

  static std::string Escape(const std::string& text);
  static std::string Unescape(const std::string& text);

 private:
  static std::string SectionName(std::uint32_t root, const std::string& key);

  std::string path_;
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

// The store file of this user.
std::string SettingsStorePath();

// 0 on success.
int RegCreateKey(std::uint32_t root, const std::string& path);
// 0 on success; creates the key when it is missing.
int RegWriteString(std::uint32_t root, const std::string& path, const std::string& name,
                   const std::string& value);
// The stored value, cut to maxLen bytes; "" when the key or value is missing.
std::string RegReadString(std::uint32_t root, const std::string& path, const std::string& name,
                          int maxLen);
