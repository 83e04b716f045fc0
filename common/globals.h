// Values every subsystem shares. The long-lived objects are declared next to
// their classes (e.g. `soundEngine` in sound/sound_engine.h).
#pragma once

#include <string>

// Resource folder, ending in "/".
extern std::string bundleDir;
// Per-user folder, no trailing "/"; its "data" folder holds options and saves.
extern std::string myDocsFolder;

// Options (options.ini).
extern int fullScreen;
extern float soundVol;
extern float musicVol;
extern int helpShow;
extern std::string userName;

// Packager settings (settings.ini in the resource folder).
extern std::string ogHost;
extern std::string moreGamesPage;
extern std::string loaderCaption;
extern std::string ogReferer;
// Path of the gallery's upload script.
extern const std::string ogSend;
