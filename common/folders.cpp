#include "common/folders.h"

#include "common/globals.h"
#include "platform/files.h"

std::string BundleResourceURLFor(const std::string& executablePath, const std::string& name,
                                 const std::string& dir) {
  const auto found = executablePath.find(".app/");
  std::string url;
  // Up to and including the "." of ".app/"; nothing when there is none.
  if (found != std::string::npos) url = executablePath.substr(0, found + 1);
  url += "app/Contents/Resources/";
  if (!dir.empty()) url += dir + "/";
  return url + name;
}

std::string GetBundleResourceURL(const std::string& name, const std::string& dir) {
  return BundleResourceURLFor(plat::ExecutablePath(), name, dir);
}

std::string HomeDir() {
  std::string home = plat::HomeDir();
  if (home.size() > 1023) return std::string();
  return home;
}

int GetDataFolders() {
  myDocsFolder = HomeDir() + "/Library/Preferences/Floravia";
  // Parents too: a fresh home has no Library/Preferences, and without them
  // no option or garden could ever be kept.
  if (plat::FileType(myDocsFolder) == plat::kFileNone) plat::CreateDirs(myDocsFolder);
  const std::string data = myDocsFolder + "/data";
  if (plat::FileType(data) == plat::kFileNone) plat::CreateDirs(data);
  return 0;
}
