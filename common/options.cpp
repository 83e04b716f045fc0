/*
 * Reads and writes the options file of five key=value lines. WriteOptions formats the five
 * globals, with the volumes as whole percents through PercentText. ReadOptions parses them back
 * with OptionInt and divides the volumes by 100. Reading goes by position: line k must carry the
 * k-th key, so a missing or reordered line leaves that option at its default and moves nothing
 * else.
 */
#include "common/options.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/globals.h"
#include "common/strings.h"
#include "platform/files.h"

namespace {

std::string OptionsPath() { return myDocsFolder + "/" + "data/options.ini"; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

// Digits beyond the base stop the scan, so "12x" gives 12 and "$1G" gives 1; DigitValue's 99 stops
// every base.
int OptionInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t base = 10;
  if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  } else if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Unsigned so that overflow wraps as the file format expects.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i]);
    if (d >= static_cast<int>(base)) break;
    value = value * base + static_cast<std::uint32_t>(d);
  }
  // Negation happens on the unsigned value, then the cast: "-5" gives 0xFFFFFFFB, which reads back
  // as -5.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

std::string PercentText(float volume) {
  // Double on purpose: a float product would round many hundredths down.
  const double percent = std::ceil(static_cast<double>(volume) * 100.0);
  char buf[64];
  // The "#" keeps the point and trailing zeros, so 0.5 is written "50.000000000000000"; OptionInt
  // reads back 50 and stops at the point.
  std::snprintf(buf, sizeof buf, "%#.17lg", percent);
  return buf;
}

int WriteOptions() {
  plat::LineWriter out;
  out.WriteLine(fullScreen != 0 ? "fullScreen=1" : "fullScreen=0");
  out.WriteLine("soundVol=" + PercentText(soundVol));
  out.WriteLine("musicVol=" + PercentText(musicVol));
  out.WriteLine("helpShow=" + std::to_string(helpShow));
  out.WriteLine("userName=" + userName);
  // Beside the old file, then renamed over it: a full disk keeps the old one.
  plat::WriteFileAtomic(OptionsPath(), out.Text());
  return 0;
}

int ReadOptions() {
  // These are the defaults for a missing file; helpShow and userName keep their values from
  // globals.cpp or from an earlier read.
  fullScreen = 1;
  soundVol = 0.5f;
  musicVol = 0.5f;
  auto in = plat::LineReader::Open(OptionsPath());
  if (!in) return 0;
  static const char* const kKeys[5] = {"fullScreen", "soundVol", "musicVol", "helpShow",
                                       "userName"};
  for (int k = 0; k < 5; ++k) {
    const std::string line = in->ReadLine();
    const std::string key = FirstString(line, "=");
    const std::string value = SecondString(line, "=");
    if (key != kKeys[k]) continue;
    switch (k) {
      case 0:
        fullScreen = OptionInt(value);
        break;
      case 1:
        soundVol = static_cast<float>(OptionInt(value) / 100.0);
        break;
      case 2:
        musicVol = static_cast<float>(OptionInt(value) / 100.0);
        break;
      case 3:
        helpShow = OptionInt(value);
        break;
      case 4:
        userName = value;
        break;
    }
  }
  return 0;
}
