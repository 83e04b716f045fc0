// The options file "data/options.ini" in the per-user folder: five
// key=value lines in a fixed order, read by position.
#pragma once

#include <string>

// Resets fullScreen and the volumes, then loads the five option globals.
// Always 0.
int ReadOptions();
// Writes the five option globals. Always 0; a failed write goes unnoticed.
int WriteOptions();

// The integer of an option value: blanks, a sign, then "%" binary, "$" hex
// or decimal digits; wraps at 32 bits; no digits give 0.
int OptionInt(const std::string& text);
// ceil(volume * 100) in double, as "%#.17lg".
std::string PercentText(float volume);
