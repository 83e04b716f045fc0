/*
 * Gallery networking for the game. It builds request addresses, reads a list answer's page-count
 * line and eight-field entry lines, fetches over HTTP, downloads a garden while pinging its
 * popularity, and reads the stored player id. Every fetch first goes through SendableAddress, so
 * an address holding a space or a control byte sends nothing.
 */
#include "gallery/gallery_net.h"

#include <limits>

#include "common/globals.h"
#include "common/settings_store.h"
#include "common/strings.h"
#include "garden/garden_text.h"
#include "platform/net.h"

const std::string ogDown = "/community/floravia/gallery_download.php";
const std::string ogPopularity = "/community/floravia/gallery_popularity.php";
const std::string ogRate = "/community/floravia/gallery_rate.php";

const std::string kPlayerIdKey = "Software\\Kelvora\\Floravia";
const std::string kPlayerIdName = "UserID";

bool SendableAddress(const std::string& address) {
  if (address.empty()) return false;
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes 128 and above pass, since the unsigned cast keeps them clear of this test.
    if (c <= 32 || c == 127) return false;
  }
  return true;
}

std::string PageRequestAddress(const std::string& listUrl, std::int64_t page,
                               const std::string& sort, const std::string& rated,
                               const std::string& csum) {
  return listUrl + "?page=" + std::to_string(page) + "&sort=" + sort + "&rated=" + rated +
         "&csum=" + csum;
}

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A digit beyond the base counts as none: '2' in base 2 gives -1.
  return v >= 0 && v < base ? v : -1;
}

}  // namespace

int PageCountOf(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' ||
                             line[i] == '\f' || line[i] == '\r' || line[i] == '\n')) {
    ++i;
  }
  // An optional sign, then "$" for hex or "%" for binary. For example, "$1F" gives 31, "-%101"
  // gives -5, "12x" gives 12 and an empty line gives 0.
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    ++i;
  } else if (i < line.size() && line[i] == '%') {
    base = 2;
    ++i;
  }
  // Past the 32-bit range the count stays at its end.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t value = 0;
  for (; i < line.size(); ++i) {
    const int d = DigitValue(line[i], base);
    if (d < 0) break;
    value = std::min(kLimit, value * base + d);
  }
  // The cap at 2^31 lets "-2147483648" come out as INT_MIN exactly, while the positive side is cut
  // to INT_MAX.
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

std::optional<std::array<std::string, 8>> EntryPieces(const std::string& line) {
  const std::vector<std::string> pieces = Explode(line, "&");
  // Fewer than eight pieces reject the line; pieces past the eighth are ignored.
  if (pieces.size() < 8) return std::nullopt;
  std::array<std::string, 8> eight;
  for (std::size_t i = 0; i < 8; ++i) eight[i] = pieces[i];
  return eight;
}

std::optional<std::string> FetchWhole(const std::string& address, const plat::NetStop& stop,
                                      std::size_t maxBody) {
  // An unsendable address returns nothing, with no network call.
  if (!SendableAddress(address)) return std::nullopt;
  plat::HttpResponse response = plat::HttpGet(address, stop, maxBody);
  if (!response.ok) return std::nullopt;
  return std::move(response.body);
}

void VoteRequest(const std::string& gardenId, int vote, const plat::NetStop& stop) {
  // The answer is thrown away, so a failed vote leaves no trace.
  FetchWhole(ogHost + ogRate + "?id=" + gardenId + "&vote=" + std::to_string(vote), stop);
}

std::optional<std::string> GardenDownload(const std::string& saveUrl, const std::string& gardenId,
                                          const plat::NetStop& stop) {
  if (!SendableAddress(saveUrl)) return std::nullopt;
  // The ping only counts the visit: the player never waits for its answer.
  const std::string ping = ogHost + ogPopularity + "?id=" + gardenId;
  // An unsendable ping address goes in as empty; the download itself is capped at
  // kGardenFileMaxBytes.
  plat::HttpResponse response = plat::HttpGetWithNotice(saveUrl, SendableAddress(ping) ? ping : "",
                                                        stop, kGardenFileMaxBytes);
  // An error page is not a garden.
  if (!response.ok || response.status < 200 || response.status > 299) return std::nullopt;
  // Nor is more than the gallery takes in an upload.
  if (ReadGardenText(response.body, kGardenFileMaxObjects + 1).objects.size() >
      kGardenFileMaxObjects) {
    // Because the reader is given the bound plus one, an oversized file shows up as more than
    // kGardenFileMaxObjects objects.
    return std::nullopt;
  }
  return std::move(response.body);
}

std::string StoredPlayerId() {
  // Reads at most 1000 bytes; a missing value gives "", which is returned as is.
  const std::string id = RegReadString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, 1000);
  for (char c : id) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // One character outside ASCII letters and digits discards the whole id, not just that
    // character.
    if (!alnum) return std::string();
  }
  return id;
}
