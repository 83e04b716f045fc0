// A gallery page answer: its count line and its entry lines, cut by the
// game's line rule.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gallery/gallery_net.h"
#include "platform/files.h"

namespace {

std::size_t Count(const std::string& text, char c) {
  std::size_t n = 0;
  // The comparison adds 0 or 1 for each character.
  for (char ch : text) n += ch == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  const std::string count = plat::ReadLineFrom(body, pos);
  const int pages = PageCountOf(count);
  // A plain decimal in range reads as itself.
  if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos &&
      count.size() < 10) {
    // Under ten digits the number stays below 1,000,000,000, so atoi cannot overflow and must
    // agree with PageCountOf.
    if (pages != std::atoi(count.c_str())) std::abort();
  }
  while (pos < body.size()) {
    const std::string line = plat::ReadLineFrom(body, pos);
    const auto pieces = EntryPieces(line);
    const std::size_t amps = Count(line, '&');
    // Seven ampersands make eight pieces unless the last one ends the line, since Explode drops a
    // trailing empty item. amps is tested first, so back() never runs on an empty line.
    const bool whole = amps >= 8 || (amps == 7 && line.back() != '&');
    if (pieces.has_value() != whole) std::abort();
    if (!pieces) continue;
    std::string joined;
    for (const auto& p : *pieces) {
      if (p.find('&') != std::string::npos) std::abort();
      // Only the first piece goes without a leading "&", even when it is empty, because the
      // address test tells it apart.
      joined += (joined.empty() && &p == &(*pieces)[0] ? "" : "&") + p;
    }
    // Pieces past the eighth are dropped, so the rejoined text need only be a prefix of the line.
    if (line.compare(0, joined.size(), joined) != 0) std::abort();
  }
  return 0;
}
