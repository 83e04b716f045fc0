// Request heads on arbitrary bytes, through the real HTTP engine and the
// gallery server's checks: each input goes on one loopback connection to a
// server in this process, over a store that says yes to everything. A
// request whose head holds a NUL must not be served (2xx), unless the
// engine's reading leaves its head the same bytes as a head without one
// whose lines all end alike (a NUL for the CR of a CR LF, say); a line
// before the request line that starts with a NUL the engine skips as an
// empty one.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/gallery_server.h"

namespace {

class YesStore : public gallery::GalleryStore {
 public:
  std::optional<std::int64_t> Add(const gallery::NewGarden&) override { return 1; }
  std::optional<gallery::GalleryPage> List(const gallery::PageQuery&) override {
    gallery::GalleryPage page;
    page.pages = 1;
    page.entries.push_back({1, "Rose corner", "Ann", "owner", 0, 0, 0, 0});
    return page;
  }
  gallery::Outcome Ping(std::int64_t, const std::string&) override {
    return gallery::Outcome::kDone;
  }
  gallery::Outcome Vote(std::int64_t, int, const std::string&) override {
    return gallery::Outcome::kDone;
  }
  std::optional<std::string> ReadFile(std::int64_t, gallery::GardenFile) override { return "x"; }
  std::optional<std::int64_t> Count() override { return 1; }
};

// Started once and left running: the process ends with the fuzzer.
int ServerPort() {
  static const int port = [] {
    signal(SIGPIPE, SIG_IGN);
    gallery::ServerConfig config;
    config.limits.threads = 1;
    config.limits.workers = 2;
    config.limits.silenceSeconds = 1;
    config.limits.connectionsPerAddress = 0;
    config.limits.uploadsPerMinute = 0;
    config.limits.countsPerMinute = 0;
    auto* server = new gallery::GalleryServer(*new YesStore, config);
    std::string error;
    if (!server->Bind(error)) std::abort();
    std::thread([server] { server->Serve(); }).detach();
    return server->Port();
  }();
  return port;
}

// A request as the engine splits the bytes: lines end at a LF (a CR right
// before it dropped); empty lines, and lines that start with a NUL, before
// the request line are skipped; the head ends at a line that is empty or
// starts with a NUL; a body follows as its first Content-Length says.
struct Request {
  bool head = false;   // ended
  bool whole = false;  // and its body is all there
  bool headMethod = false;
  // A NUL in its head, which the engine's reading does not leave the same
  // bytes as a plain head's.
  bool nul = false;
};

// The first Content-Length line: the body's length, or one the engine or
// the server refuses (and closes the connection behind).
enum class Length { kNone, kSome, kBad };
Length LengthLine(std::string_view line, std::size_t& length) {
  static const char kName[] = "content-length:";
  const std::size_t name = sizeof kName - 1;
  if (line.size() < name) return Length::kNone;
  for (std::size_t i = 0; i < name; ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return Length::kNone;
  }
  std::size_t i = name;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size() || line.size() - i > 18) return Length::kBad;
  length = 0;
  for (; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return Length::kBad;
    length = length * 10 + static_cast<std::size_t>(line[i] - '0');
  }
  return Length::kSome;
}

// The head as the engine's reading leaves it: each LF, and a CR right
// before one, turned to a NUL in place.
std::string Read(std::string_view head) {
  std::string read(head);
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] != '\n') continue;
    read[i] = '\0';
    if (i > 0 && head[i - 1] == '\r') read[i - 1] = '\0';
  }
  return read;
}

// True when a head, read, is the same bytes as a head without a NUL whose
// lines all end alike: its texts apart by runs of as many NULs (one for a
// LF, two for a CR LF), and twice as many at its end.
bool ReadsAsPlain(const std::string& read) {
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < read.size();) {
    std::size_t n = 0;
    while (i < read.size() && read[i] == '\0') ++n, ++i;
    if (n > 0) runs.push_back(n);
    while (i < read.size() && read[i] != '\0') ++i;
  }
  if (runs.empty()) return false;
  const std::size_t last = runs.back();
  runs.pop_back();
  if (runs.empty()) return last == 2 || last == 4;
  for (std::size_t run : runs) {
    if (run != runs[0]) return false;
  }
  return runs[0] <= 2 && last == 2 * runs[0];
}

std::vector<Request> Split(std::string_view in) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::vector<Request> requests;
  std::size_t at = 0;
  while (at < in.size()) {
    Request r;
    std::size_t from = kNone;  // where the request line begins
    std::size_t length = 0;
    Length framed = Length::kNone;
    for (;;) {
      const std::size_t lf = in.find('\n', at);
      if (lf == kNone) break;
      const std::size_t end = lf > at && in[lf - 1] == '\r' ? lf - 1 : lf;
      const std::string_view line = in.substr(at, end - at);
      const std::size_t start = at;
      at = lf + 1;
      const bool blank = line.empty() || line[0] == '\0';
      if (from == kNone) {
        if (blank) continue;
        from = start;
        r.headMethod = line.substr(0, 5) == "HEAD ";
        // Refused by the engine or the server wherever it stands there.
        r.nul = line.find('\0') != kNone;
        continue;
      }
      if (blank) {
        r.head = true;
        break;
      }
      if (framed == Length::kNone) framed = LengthLine(line, length);
    }
    if (!r.head) break;
    const std::string_view head = in.substr(from, at - from);
    if (head.find('\0') != kNone) r.nul = r.nul || !ReadsAsPlain(Read(head));
    r.whole = in.size() - at >= length;
    requests.push_back(r);
    if (!r.whole || framed == Length::kBad) break;
    at += length;
  }
  return requests;
}

// The answers' statuses as they come, until the server closes, `want`
// final answers are in, or it is silent for a long while (a split that
// went wrong).
std::vector<int> Answers(int fd, const std::vector<Request>& requests, std::size_t want) {
  std::vector<int> statuses;
  std::string in;
  char buf[16384];
  for (;;) {
    // Whole answers off the front: 1xx ones stand for none.
    for (;;) {
      const std::size_t head = in.find("\r\n\r\n");
      if (head == std::string::npos || in.compare(0, 9, "HTTP/1.1 ") != 0) break;
      const int status = std::atoi(in.c_str() + 9);
      std::size_t body = 0;
      const std::size_t at = in.find("\r\nContent-Length: ");
      if (at != std::string::npos && at < head)
        body = std::strtoul(in.c_str() + at + 18, nullptr, 10);
      const std::size_t which = statuses.size();
      if (status < 200 || (which < requests.size() && requests[which].headMethod)) body = 0;
      if (in.size() < head + 4 + body) break;
      in.erase(0, head + 4 + body);
      if (status >= 200) statuses.push_back(status);
    }
    if (statuses.size() >= want) return statuses;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return statuses;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return statuses;
    in.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<Request> requests = Split(input);
  std::size_t want = 0;
  while (want < requests.size() && requests[want].whole) ++want;

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(ServerPort()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::abort();
  }
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // refused and closed before the rest
    sent += static_cast<std::size_t>(n);
  }
  const std::vector<int> statuses = Answers(fd, requests, want);
  ::close(fd);
  for (std::size_t i = 0; i < statuses.size() && i < requests.size(); ++i) {
    if (requests[i].nul && statuses[i] < 300) __builtin_trap();
  }
  return 0;
}
