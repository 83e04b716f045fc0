// What the gallery browser sends to the gallery server and how it reads the
// answers: addresses, the page count, the fetched-whole requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/net.h"

// Script paths on the gallery server (`ogHost`).
extern const std::string ogDown;
extern const std::string ogPopularity;
extern const std::string ogRate;

// The settings-store place of the player id: the upload makes and keeps it,
// the browser only reads it.
constexpr std::uint32_t kPlayerIdRoot = 0x80000002;
extern const std::string kPlayerIdKey;
extern const std::string kPlayerIdName;

// A gallery address is sent as its request line and Host line stand, so
// one holding a blank or a control character is never sent.
bool SendableAddress(const std::string& address);

// listUrl + "?page=" ... "&csum=", the values as they stand.
std::string PageRequestAddress(const std::string& listUrl, std::int64_t page,
                               const std::string& sort, const std::string& rated,
                               const std::string& csum);

// The page count line: blanks, a sign, then "$" hex, "%" binary or decimal
// digits up to the first other character; no digits give 0. Held within
// the 32-bit range.
int PageCountOf(const std::string& line);

// The eight pieces of a gallery entry line, cut at "&"; nothing for a line
// of fewer (an empty last piece after a final "&" doesn't count). Pieces
// past the eighth are dropped.
std::optional<std::array<std::string, 8>> EntryPieces(const std::string& line);

// The whole body of a GET, or nothing without an answer (or for an address
// that can't be sent). `stop` may give the wait up: no answer either. A
// body past maxBody is no answer, and its transfer stops there.
std::optional<std::string> FetchWhole(
    const std::string& address, const plat::NetStop& stop,
    std::size_t maxBody = std::numeric_limits<std::size_t>::max());

// The vote request: its answer is dropped.
void VoteRequest(const std::string& gardenId, int vote, const plat::NetStop& stop);
// The garden file at saveUrl: the body of a 2xx answer, else nothing; nothing
// too for more than the gallery takes (kGardenFileMaxBytes, whose transfer
// stops there, or kGardenFileMaxObjects object lines). The popularity ping
// of gardenId goes out first, on the same wait; its answer is not waited for.
std::optional<std::string> GardenDownload(const std::string& saveUrl, const std::string& gardenId,
                                          const plat::NetStop& stop);

// The player id kept by the upload, when it is one: letters and digits
// only. Read only: nothing is made or stored here.
std::string StoredPlayerId();
