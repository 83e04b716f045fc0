// Sending a saved garden to the online gallery: its garden file, a JPEG
// copy of its thumbnail, its name, the player's name and the player id, in
// one hand-built multipart request.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/net.h"

// path: the garden file relative to myDocsFolder (its extension is ignored:
// the ".png" and ".sav" beside it are sent; a ".sav" past kGardenFileMaxBytes
// is not). host: ogHost; a host:port form
// connects to that port instead of port. 1 when the server took the whole
// request with a 2xx answer, 0 otherwise (Esc gives it up); shows nothing
// either way.
int SendSave(const std::string& name, const std::string& author, const std::string& path,
             const std::string& host, const std::string& script, int port);

// The player id kept in the settings store, made and stored on first use;
// "" when the store doesn't keep it.
std::string PlayerId();
// A new id: local date and time (05Mar2024093015, English month whatever
// the locale) and 40 lower-case letters from the system's entropy source.
std::string MakePlayerId();

// Writes requestLines to the server (as SendSave does: line by line, a
// short pause after each of the first 33) and reads its status line. 1 for
// a 2xx status; 0 at no connection, a failed write within the stated
// length (one of the two empty lines after it may fail), or any other
// answer or none within the limits or before `stop` gives up.
int WriteUploadRequest(const std::string& host, int port,
                       const std::vector<std::string>& requestLines,
                       const plat::NetStop& stop = nullptr);

// Test seam: called once the closing delimiter, the last of the stated
// length, has been written, before the two empty lines after it.
extern std::function<void()> uploadLengthSentHook;
