// Cutting a text at a one-character separator (a separator of any other
// length never matches), and a path's extension.
#pragma once

#include <string>
#include <vector>

// Text before the first separator; the whole text when there is none.
std::string FirstString(const std::string& text, const std::string& sep);
// Text after the first separator; empty when there is none.
std::string SecondString(const std::string& text, const std::string& sep);
// The pieces in order. A text without separator gives itself and an empty
// item; one separator at the very end of three or more pieces adds no
// empty last item.
std::vector<std::string> Explode(const std::string& text, const std::string& sep);

// The path without its extension: from the last "." on, unless a "/"
// follows it (a dot in a folder name is no extension). A garden's files
// share this base.
std::string WithoutExtension(const std::string& path);
