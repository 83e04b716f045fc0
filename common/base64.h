// Base64 as MIME wants it: lines of 76 characters ended by CR LF.
#pragma once

#include <string>

// finalBreak non-zero ends a last short line with CR LF too. Empty in,
// empty out.
std::string base64_enc(const std::string& data, int finalBreak);
