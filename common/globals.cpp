/*
 * Definitions and start-up values of the shared globals.
 */
#include "common/globals.h"

std::string bundleDir;
std::string myDocsFolder;

// ReadOptions sets this to 1 before reading, so without an options file the game starts full
// screen.
int fullScreen = 0;
float soundVol = 0.5f;
float musicVol = 0.5f;
int helpShow = 1;
std::string userName = "undefined";

std::string ogHost = "gallery.floravia.example";
std::string moreGamesPage = "http://www.floravia.example/more-games";
std::string loaderCaption = "www.floravia.example";
std::string ogReferer = "http://www.floravia.example/";
const std::string ogSend = "/community/floravia/gallery_upload.php";
