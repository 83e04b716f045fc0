// The resource folder inside the application and the per-user folder.
#pragma once

#include <string>

// The resource folder, then dir and "/" when dir is not empty, then name.
std::string GetBundleResourceURL(const std::string& name, const std::string& dir);
// The same for a given executable path.
std::string BundleResourceURLFor(const std::string& executablePath, const std::string& name,
                                 const std::string& dir);
// The user's home folder without a trailing "/", or "" when unknown.
std::string HomeDir();
// Sets myDocsFolder and creates it and its "data" folder where missing.
// Always 0.
int GetDataFolders();
