/*
 * Reads and writes a garden file's text: a name line, a layout line, a grass number, then one
 * object line of three numbers each. ReadGardenFile caps how much of the file is taken and passes
 * the bytes to ReadGardenText. ReadGardenText turns every number through GardenTextToInt, so no
 * line can fail to parse. WriteGardenText writes the same parts in the same order, with "?"
 * between an object's three numbers.
 */
#include "garden/garden_text.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "common/strings.h"
#include "platform/files.h"

int GardenTextToInt(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  // The sign is taken once only: "+-5" stops at the '-' and reads as 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Digits stop counting once v passes 2147483648, so v never exceeds about 2.1e10. The limit is
    // -kMin, not kMax, so "-2147483648" still reaches INT_MIN exactly. "99999999999" stops at
    // 9999999999 and saturates to INT_MAX.
    if (v <= -kMin) v = v * 10 + (s[i] - '0');  // stays far inside int64
  }
  if (negative) v = -v;
  if (v > kMax) return static_cast<int>(kMax);
  if (v < kMin) return static_cast<int>(kMin);
  return static_cast<int>(v);
}

TGardenText ReadGardenText(std::string bytes, std::size_t maxObjects) {
  plat::LineReader in(std::move(bytes));
  TGardenText garden;
  garden.name = in.ReadLine();
  garden.layout = in.ReadLine();
  garden.grass = GardenTextToInt(in.ReadLine());
  // Each line read here becomes one object, whatever it holds, until maxObjects is reached.
  while (!in.Eof() && garden.objects.size() < maxObjects) {
    const std::string line = in.ReadLine();
    const std::string rest = SecondString(line, "?");
    garden.objects.push_back({GardenTextToInt(FirstString(line, "?")),
                              GardenTextToInt(FirstString(rest, "?")),
                              GardenTextToInt(SecondString(rest, "?"))});
  }
  return garden;
}

std::optional<TGardenText> ReadGardenFile(const std::string& path) {
  // One byte past the limit is asked for, so a longer size shows that the file went on past what
  // is kept.
  std::optional<std::string> bytes = plat::ReadFileStart(path, kGardenFileReadBytes + 1);
  if (!bytes) return std::nullopt;
  if (bytes->size() > kGardenFileReadBytes) {
    // Read up to the last whole line: a cut one would read as another object.
    bytes->resize(kGardenFileReadBytes);
    // A NUL byte ends a line as well. When the kept bytes hold neither, nothing is kept, and an
    // empty garden is read.
    const std::size_t end = bytes->find_last_of(std::string("\n\0", 2));
    bytes->resize(end == std::string::npos ? 0 : end + 1);
  }
  return ReadGardenText(std::move(*bytes), kGardenFileMaxObjects);
}

std::string WriteGardenText(const TGardenText& garden) {
  plat::LineWriter out;
  out.WriteLine(garden.name);
  out.WriteLine(garden.layout);
  out.WriteLine(std::to_string(garden.grass));
  for (const TGardenLine& o : garden.objects) {
    // The same "id?x?y" shape that ReadGardenText splits back apart.
    out.WriteLine(std::to_string(o.id) + "?" + std::to_string(o.x) + "?" + std::to_string(o.y));
  }
  return out.Text();
}
