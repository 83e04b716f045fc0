#include "server/gallery_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "server/upload_form.h"

namespace gallery {

using Clock = std::chrono::steady_clock;

struct GalleryServer::Reply {
  int status = 200;
  std::string body;
  const char* type = "text/plain";
  // Written to the socket here rather than by the engine, which has no
  // room left in the connection's memory to make it.
  bool byHand = false;
  const char* allow = nullptr;  // the methods a 405 names
};

struct GalleryServer::Request {
  std::string target;  // as the request line has it: nothing decoded
  std::string path;    // the target up to its "?", without a scheme and host before it
  // A target of the absolute form, http://authority/path.
  bool absolute = false;
  std::string authority;
  // Where the target began in the engine's read buffer.
  const char* targetAt = nullptr;
  bool admitted = false;
  std::string client;  // the address the limits count it under
  // An upload's body, as it comes.
  bool upload = false;
  std::string boundary;
  std::size_t announced = 0;  // its Content-Length, held in bodiesHeld_
  std::string body;
  Clock::time_point bodyFrom;
  // A write's answer, made by a worker while the connection waits.
  bool dispatched = false;
  std::optional<Reply> reply;
};

namespace {

using Query = std::map<std::string, std::string>;

// The query as the game writes it: pieces joined by "&", nothing encoded,
// so nothing is decoded either. The first of a repeated key counts.
Query RawQuery(const std::string& target) {
  Query query;
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return query;
  std::size_t from = mark + 1;
  while (from <= target.size()) {
    std::size_t to = target.find('&', from);
    if (to == std::string::npos) to = target.size();
    const std::string piece = target.substr(from, to - from);
    const std::size_t eq = piece.find('=');
    if (eq != std::string::npos) query.emplace(piece.substr(0, eq), piece.substr(eq + 1));
    from = to + 1;
  }
  return query;
}

// "-"? and digits, saturated at most (so a huge page number is simply out
// of range).
std::optional<std::int64_t> ParseInteger(const std::string& text, std::int64_t most) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() - i > 30) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    v = v > (most - digit) / 10 ? most : v * 10 + digit;
  }
  return text[0] == '-' ? -v : v;
}

// Ids are what the store handed out: at most 18 digits, so never saturated.
std::optional<std::int64_t> ParseGardenId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text[0] == '-') return std::nullopt;
  return ParseInteger(text, INT64_MAX);
}

// A garden file's path: the files path, its id and ".jpg" or ".sav".
// Nothing else reaches the disk.
bool ParseFilePath(const std::string& path, std::int64_t& id, bool& thumb) {
  const std::string prefix = kFilesPath;
  if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < prefix.size() + 5) return false;
  const std::string name = path.substr(prefix.size());
  const std::string ending = name.substr(name.size() - 4);
  if (ending != ".jpg" && ending != ".sav") return false;
  const auto parsed = ParseGardenId(name.substr(0, name.size() - 4));
  if (!parsed) return false;
  id = *parsed;
  thumb = ending == ".jpg";
  return true;
}

GalleryServer::Reply Text(int status, const std::string& text) {
  return {status, text + "\n", "text/plain"};
}

GalleryServer::Reply OutcomeReply(Outcome outcome, const char* failure) {
  switch (outcome) {
    case Outcome::kDone:
    // The same answer: it tells nobody whether someone at the address (a
    // household, an office) voted or looked before.
    case Outcome::kRepeated:
      return Text(200, "OK");
    case Outcome::kUnknownGarden:
      return Text(404, "no such garden");
    case Outcome::kFailed:
      break;
  }
  return Text(500, failure);
}

std::string DateText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// The mean vote with one decimal; "-" before the first vote.
std::string RatingText(const GardenEntry& e) {
  if (e.votes == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f",
                static_cast<double>(e.voteSum) / static_cast<double>(e.votes));
  return text;
}

const char* Header(MHD_Connection* connection, const char* name) {
  return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// ip:port, or [ip]:port, of a socket address.
std::string AddressAndPort(const sockaddr_storage& address) {
  char ip[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
  }
  const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
  inet_ntop(AF_INET6, &a.sin6_addr, ip, sizeof ip);
  return "[" + std::string(ip) + "]:" + std::to_string(ntohs(a.sin6_port));
}

// The exact address of a peer, as text; empty for another kind.
std::string PeerText(const sockaddr* address) {
  char ip[INET6_ADDRSTRLEN] = "";
  if (address && address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, ip, sizeof ip);
  } else if (address && address->sa_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
      inet_ntop(AF_INET, a.s6_addr + 12, ip, sizeof ip);
    } else {
      inet_ntop(AF_INET6, &a, ip, sizeof ip);
    }
  }
  return ip;
}

// The last X-Forwarded-For line's last address: the one the proxy added.
enum MHD_Result LastForwarded(void* last, enum MHD_ValueKind, const char* key, const char* value) {
  if (value && strcasecmp(key, "X-Forwarded-For") == 0) {
    std::string text = value;
    const std::size_t comma = text.rfind(',');
    if (comma != std::string::npos) text = text.substr(comma + 1);
    const std::size_t from = text.find_first_not_of(" \t");
    const std::size_t to = text.find_last_not_of(" \t");
    *static_cast<std::string*>(last) =
        from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
  }
  return MHD_YES;
}

// What the engine takes apart as the request's cookies: an empty Cookie
// line put in before the client's lines, so that its lookup finds this one
// first. The game sends no cookies and the server reads none, and taking
// hundreds of them apart ran the connection's memory out before the server
// saw the request, and the engine's own 431 then often went unsent.
constexpr char kCookieName[] = "Cookie";
constexpr char kNoCookies[] = "";

// http://host[:port] before the path: the target a client sends a proxy,
// which HTTP/1.1 servers take too.
bool SplitAbsolute(const std::string& target, std::string& authority, std::string& path) {
  std::size_t from = 0;
  for (const char* scheme : {"http://", "https://"}) {
    const std::size_t n = std::strlen(scheme);
    if (target.size() >= n && strncasecmp(target.c_str(), scheme, n) == 0) from = n;
  }
  if (from == 0) return false;
  const std::size_t end = target.find_first_of("/?", from);
  authority = target.substr(from, end - from);
  path = end == std::string::npos || target[end] == '?' ? "/" : target.substr(end);
  path = path.substr(0, path.find('?'));
  return true;
}

GalleryServer::Request* NewRequest(const char* uri) {
  auto* request = new GalleryServer::Request;
  request->target = uri ? uri : "";
  request->targetAt = uri;
  request->absolute = SplitAbsolute(request->target, request->authority, request->path);
  if (!request->absolute) request->path = request->target.substr(0, request->target.find('?'));
  return request;
}

void* OnUri(void*, const char* uri, MHD_Connection* connection) {
  auto* request = NewRequest(uri);
  // The query is read from the target, so the engine's reading of it, next
  // and in place, is cut to nothing: it would keep a record of each
  // argument in the connection's memory, and when they don't fit it leaves
  // the connection without an answer until the silence limit.
  if (const char* mark = uri ? std::strchr(uri, '?') : nullptr) const_cast<char*>(mark)[1] = '\0';
  MHD_set_connection_value(connection, MHD_HEADER_KIND, kCookieName, kNoCookies);
  return request;
}

// What the engine keeps of a header line or a cookie besides its text, in
// the connection's memory.
constexpr std::size_t kRecordBytes = 64;
// Room the engine needs there for an answer's head, with a margin.
constexpr std::size_t kAnswerRoom = 1024;

// The header lines as the engine left them in its read buffer.
struct Head {
  std::size_t bytes = 0;  // of the connection's memory
  int hosts = 0;
  int lengths = 0;  // Content-Length lines
  // Every line in its place: a token, the NUL that was its colon, blanks,
  // the value (no control character but a tab), the line's end turned to
  // NULs, the next line. The engine joins a folded line onto the name and
  // moves it elsewhere, and cuts a value at a NUL: a line out of its place
  // is one of those.
  bool plain = true;
  // The engine turns a LF to one NUL and a CR LF to two, in place. Every
  // line ends as the request line does, whose version (exactly 8 bytes)
  // can't hide a NUL before its end, and the head with twice that: so a
  // NUL at a line's end, or a line that is a NUL alone, is a NUL too many
  // in a head of bare LFs, and so is one before a CR LF. What stays the
  // same bytes once read, a NUL for the CR of a CR LF or the head's last
  // four bytes of NUL, CR and LF read as two line ends, the front end
  // must refuse.
  std::size_t lineEnd = 0;    // NULs a line's end left; 0 before the first
  const char* end = nullptr;  // of the last line's text
};

bool IsToken(const char* text, std::size_t size) {
  static const char kMarks[] = "!#$%&'*+-.^_`|~";
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c != '\0' && std::memchr(kMarks, c, sizeof kMarks - 1));
    if (!ok) return false;
  }
  return size > 0;
}

bool IsControl(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; }

// How many NULs lie from..to, when nothing else does and there are 1 to
// most of them; else 0.
std::size_t NulsBetween(const char* from, const char* to, std::size_t most) {
  const auto a = reinterpret_cast<std::uintptr_t>(from);
  const auto b = reinterpret_cast<std::uintptr_t>(to);
  if (b <= a || b - a > most) return 0;
  return std::all_of(from, to, [](char c) { return c == '\0'; }) ? b - a : 0;
}

// A line's end, from the end of its text to where the next begins: the
// same as every line's before.
void LineEnd(Head& head, const char* next) {
  const std::size_t nuls = NulsBetween(head.end, next, 2);
  head.plain = head.plain && nuls != 0 && (head.lineEnd == 0 || nuls == head.lineEnd);
  head.lineEnd = nuls;
}

bool IsName(const char* key, std::size_t size, const char* name) {
  return size == std::strlen(name) && strncasecmp(key, name, size) == 0;
}

MHD_Result AddLine(void* to, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
                   std::size_t valueSize) {
  Head& head = *static_cast<Head*>(to);
  // The server's own Cookie line, with the one cookie the engine makes of
  // it, takes its records from the answer's room.
  if (key == kCookieName) return MHD_YES;
  head.bytes += kRecordBytes;
  if (!value) return MHD_YES;
  if (IsName(key, keySize, "Host")) ++head.hosts;
  if (IsName(key, keySize, "Content-Length")) ++head.lengths;
  const char* colon = key + keySize;
  head.plain =
      head.plain && IsToken(key, keySize) && std::none_of(value, value + valueSize, IsControl) &&
      reinterpret_cast<std::uintptr_t>(value) > reinterpret_cast<std::uintptr_t>(colon) &&
      *colon == '\0' && std::all_of(colon + 1, value, [](char c) { return c == ' ' || c == '\t'; });
  LineEnd(head, key);
  head.end = value + valueSize;
  return MHD_YES;
}

// version: where the engine's reading left the request line's version.
Head ReadHead(MHD_Connection* connection, const char* method, const char* version) {
  Head head;
  head.end = version + std::strlen(version);
  MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &AddLine, &head);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  if (!info) {
    head.plain = false;
    return head;
  }
  head.bytes += info->header_size;
  // The last line's end and the empty line's, alike.
  const std::size_t nuls = NulsBetween(head.end, method + info->header_size, 4);
  head.plain =
      head.plain && nuls % 2 == 0 && (head.lineEnd == 0 ? nuls != 0 : nuls == 2 * head.lineEnd);
  return head;
}

// A refusal straight onto the socket; the engine closes the connection.
void SendByHand(MHD_Connection* connection, const GalleryServer::Reply& reply) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return;
  const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(reply.status));
  const std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason +
                           "\r\nContent-Type: " + reply.type +
                           "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + reply.body;
  // A client that reads nothing may leave no room for it: then it gets less.
  (void)::send(info->connect_fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The method and the target as the URI callback had them, up to a NUL, lie
// between the NULs that were the line's two blanks, unless a NUL cut one:
// then the checks never saw the rest, while the engine read all of it (its
// "?" in the target, its method by the blank).
bool WholeLine(const GalleryServer::Request& request, const char* method, const char* version) {
  return request.targetAt && request.targetAt == method + std::strlen(method) + 1 &&
         version == request.targetAt + request.target.size() + 1;
}

// Paths and queries are taken as they come, like the game sends them.
std::size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

}  // namespace

bool IsHostAndPort(const std::string& text) {
  if (text.empty() || text.size() > 255) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

std::string EngineMismatch(const char* running, unsigned long built) {
  // As the library spells its own: 0x00097500 is "0.9.75".
  char text[32];
  std::snprintf(text, sizeof text, "%lx.%lx.%lx", (built >> 24) & 0xff, (built >> 16) & 0xff,
                (built >> 8) & 0xff);
  if (running && std::strcmp(running, text) == 0) return {};
  return std::string("running on libmicrohttpd ") + (running ? running : "(no version)") +
         ", built against " + text +
         ": its checks of request heads are made for that version; rebuild it and run its "
         "tests on this one";
}

std::string EngineMismatch() { return EngineMismatch(MHD_get_version(), MHD_VERSION); }

struct Engine {
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char*,
                              const char* method, const char* version, const char* uploadData,
                              std::size_t* uploadSize, void** state) {
    auto*& request = reinterpret_cast<GalleryServer::Request*&>(*state);
    if (!request) request = NewRequest("");
    return static_cast<GalleryServer*>(self)->Handle(connection, method, version, uploadData,
                                                     uploadSize, request) == MHD_YES
               ? MHD_YES
               : MHD_NO;
  }
};

GalleryServer::GalleryServer(GalleryStore& store, ServerConfig config)
    : store_(store),
      config_(std::move(config)),
      uploads_(config_.limits.uploadsPerMinute),
      pings_(config_.limits.countsPerMinute),
      votes_(config_.limits.countsPerMinute),
      // Behind a proxy every connection comes from its address.
      connectionsFrom_(config_.trustedProxy.empty() ? config_.limits.connectionsPerAddress : 0),
      log_(ServerLog()) {
  if (!config_.trustedProxy.empty()) {
    in6_addr v6{};
    in_addr v4{};
    char text[INET6_ADDRSTRLEN] = "";
    if (inet_pton(AF_INET, config_.trustedProxy.c_str(), &v4) == 1) {
      inet_ntop(AF_INET, &v4, text, sizeof text);
    } else if (inet_pton(AF_INET6, config_.trustedProxy.c_str(), &v6) == 1) {
      inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    proxyKey_ = text;
  }
}

// One event loop: an engine of its own that listens on nothing, run by one
// thread that waits on the engine's connections, the listening socket and
// a wake-up.
struct GalleryServer::Loop {
  enum Source : std::uint32_t { kEngine, kWake, kListening };
  MHD_Daemon* daemon = nullptr;
  int epollFd = -1;
  int wakeFd = -1;
  // After an accept failed for want of descriptors or memory, the loop
  // stops waiting on the listening socket for a moment.
  bool listening = false;
  Clock::time_point listenAgain;
  std::thread thread;

  ~Loop() {
    if (epollFd >= 0) ::close(epollFd);
    if (wakeFd >= 0) ::close(wakeFd);
  }
  bool Watch(int fd, std::uint32_t events, Source source) const {
    epoll_event event{};
    event.events = events;
    event.data.u32 = source;
    return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
  }
  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
  }
};

GalleryServer::~GalleryServer() {
  Stop();
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool GalleryServer::Bind(std::string& error) {
  error = "cannot listen on " + config_.bind + ":" + std::to_string(config_.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(config_.port);
  if (::getaddrinfo(config_.bind.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    return false;
  }
  // Nonblocking: a loop woken with others finds nothing left to take.
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  const bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                  ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                  ::listen(fd, SOMAXCONN) == 0;
  ::freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (!ok || ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  listenFd_ = fd;
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  error.clear();
  return true;
}

namespace {

// What the engine's callbacks took for the connection this thread is
// adding (the add runs them before it returns). Once started, the
// connection's closed notification gives all back, even when the add then
// fails; what an add that fails before took, Take gives back.
struct Adding {
  bool counted = false;  // the address's place
  bool started = false;
  bool refused = false;  // by the address's limit, its place in all given back
};
thread_local Adding adding;

// One loop a core the process may run on, unless told otherwise.
unsigned LoopCount(int threads) {
  if (threads > 0) return static_cast<unsigned>(threads);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

bool GalleryServer::Serve() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || listenFd_ < 0) return true;
  }
  const ServerLimits& l = config_.limits;
  // The engine's own thread pool has all its loops wait on the listening
  // socket, so that each new connection woke every loop and cost each an
  // accept. Here each loop waits on it with EPOLLEXCLUSIVE: a connection
  // wakes one loop that is free, which takes it.
  const unsigned flags =
      MHD_USE_EPOLL | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET;
  using Completed = void (*)(void*, MHD_Connection*, void**, MHD_RequestTerminationCode);
  using Logger = void (*)(void*, const char*, va_list);
  const Completed completed = [](void* self, MHD_Connection*, void** state,
                                 MHD_RequestTerminationCode) {
    static_cast<GalleryServer*>(self)->Finished(static_cast<Request*>(*state));
    *state = nullptr;
  };
  const Logger logger = [](void* self, const char* format, va_list args) {
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    static_cast<GalleryServer*>(self)->log_.Line("gallery: %s", line.c_str());
  };
  // Connections are counted by the limits' address, taken as they come in
  // and given back as they close.
  using Admission = MHD_Result (*)(void*, const sockaddr*, socklen_t);
  using Notify = void (*)(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode);
  const Admission admission = [](void* self, const sockaddr* address, socklen_t) {
    auto* server = static_cast<GalleryServer*>(self);
    adding.counted = server->connectionsFrom_.Open(AddressKey(address));
    // Given back before the engine closes the socket: a client that sees
    // the close may connect again at once, and must find its place free.
    adding.refused = !adding.counted;
    if (adding.refused) --server->open_;
    return adding.counted ? MHD_YES : MHD_NO;
  };
  const Notify notify = [](void* self, MHD_Connection* connection, void** counted,
                           MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      *counted = self;
      adding.started = true;
    } else if (*counted) {
      auto* server = static_cast<GalleryServer*>(self);
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      server->connectionsFrom_.Close(AddressKey(info ? info->client_addr : nullptr));
      --server->open_;
    }
  };
  // Take() holds the connection limit over all loops together; each
  // engine's own is the whole, never reached. Not strict: its strictness
  // closed a request line with a blank in its target unanswered, and its
  // want of a Host line the server names itself (400 either way).
  bool started = true;
  for (unsigned i = 0; started && i < LoopCount(l.threads); ++i) {
    auto loop = std::make_unique<Loop>();
    loop->daemon = MHD_start_daemon(
        flags, 0, admission, this, &Engine::OnRequest, this, MHD_OPTION_EXTERNAL_LOGGER, logger,
        this, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(l.connections),
        MHD_OPTION_NOTIFY_CONNECTION, notify, this, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(l.silenceSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        l.connectionMemory, MHD_OPTION_STRICT_FOR_CLIENT, 0, MHD_OPTION_URI_LOG_CALLBACK, &OnUri,
        nullptr, MHD_OPTION_NOTIFY_COMPLETED, completed, this, MHD_OPTION_UNESCAPE_CALLBACK,
        &KeepEscapes, nullptr, MHD_OPTION_END);
    const MHD_DaemonInfo* engine =
        loop->daemon ? MHD_get_daemon_info(loop->daemon, MHD_DAEMON_INFO_EPOLL_FD) : nullptr;
    loop->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    loop->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    loop->listening = true;
    started = engine && loop->epollFd >= 0 && loop->wakeFd >= 0 &&
              loop->Watch(engine->epoll_fd, EPOLLIN, Loop::kEngine) &&
              loop->Watch(loop->wakeFd, EPOLLIN, Loop::kWake) &&
              loop->Watch(listenFd_, EPOLLIN | EPOLLEXCLUSIVE, Loop::kListening);
    loops_.push_back(std::move(loop));
  }
  std::vector<std::thread> workers;
  // The workers finish what they were given, so no connection is left
  // waiting for them.
  const auto endWorkers = [this, &workers] {
    {
      std::lock_guard<std::mutex> jobs(jobsMutex_);
      jobsClosing_ = true;
    }
    jobsReady_.notify_all();
    for (auto& t : workers) t.join();
  };
  const auto endLoops = [this] {
    loopsEnding_ = true;
    for (auto& loop : loops_) {
      loop->Wake();
      if (loop->thread.joinable()) loop->thread.join();
      if (loop->daemon) MHD_stop_daemon(loop->daemon);
    }
  };
  try {
    for (int i = 0; started && i < std::max(1, l.workers); ++i) {
      workers.emplace_back([this] { Work(); });
    }
    for (auto& loop : loops_) {
      if (started) loop->thread = std::thread([this, self = loop.get()] { Run(*self); });
    }
  } catch (const std::system_error&) {
    started = false;
  }
  if (!started) {
    std::fprintf(stderr, "gallery: the HTTP engine did not start\n");
    endWorkers();
    endLoops();
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
  lock.unlock();
  // No new connections: the loops leave the listening socket, whose
  // shutdown resets those still queued in the kernel. Those in progress
  // get a moment to finish.
  closing_ = true;
  for (auto& loop : loops_) ::epoll_ctl(loop->epollFd, EPOLL_CTL_DEL, listenFd_, nullptr);
  ::shutdown(listenFd_, SHUT_RDWR);
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < until && open_ > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  endWorkers();
  endLoops();
  ::close(listenFd_);
  listenFd_ = -1;
  return true;
}

void GalleryServer::Run(Loop& loop) {
  epoll_event events[16];
  while (!loopsEnding_) {
    MHD_UNSIGNED_LONG_LONG engineMs = 0;
    long long timeout =
        MHD_get_timeout(loop.daemon, &engineMs) == MHD_YES
            ? static_cast<long long>(std::min<MHD_UNSIGNED_LONG_LONG>(engineMs, 60000))
            : -1;
    // Once closing, a loop that left the listening socket never takes it
    // again: its pause bounds nothing.
    if (!loop.listening && !closing_) {
      const auto pause =
          std::chrono::duration_cast<std::chrono::milliseconds>(loop.listenAgain - Clock::now());
      const long long left = std::max<long long>(0, pause.count());
      timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    const int n = ::epoll_wait(loop.epollFd, events, 16, static_cast<int>(timeout));
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u32 == Loop::kListening) {
        Take(loop);
      } else if (events[i].data.u32 == Loop::kWake) {
        std::uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(loop.wakeFd, &wakes, sizeof wakes);
      }
    }
    if (!loop.listening && !closing_ && Clock::now() >= loop.listenAgain) {
      loop.listening = loop.Watch(listenFd_, EPOLLIN | EPOLLEXCLUSIVE, Loop::kListening);
      if (!loop.listening) loop.listenAgain = Clock::now() + std::chrono::milliseconds(100);
    }
    MHD_run(loop.daemon);
  }
}

void GalleryServer::Take(Loop& loop) {
  if (closing_) {
    // Woken as the listening socket was shut: it would wake the loop for ever.
    ::epoll_ctl(loop.epollFd, EPOLL_CTL_DEL, listenFd_, nullptr);
    return;
  }
  // One connection a wake: more waiting wake this loop again, or another.
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Taken by another loop, the client gave up, or its network failed:
    // nothing to do. Or the socket was shut since this loop looked.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
        error == EPROTO || error == ENETDOWN || error == ENETUNREACH || error == EHOSTDOWN ||
        error == EHOSTUNREACH || error == ENONET || error == ENOPROTOOPT || error == EOPNOTSUPP ||
        error == EPERM || (error == EINVAL && closing_)) {
      return;
    }
    // Out of descriptors or memory: the connections wait in the queue
    // while this loop serves its own, rather than wake it again at once.
    log_.Line("gallery: accepting a connection failed: %s", std::strerror(error));
    ::epoll_ctl(loop.epollFd, EPOLL_CTL_DEL, listenFd_, nullptr);
    loop.listening = false;
    loop.listenAgain = Clock::now() + std::chrono::milliseconds(100);
    return;
  }
  // Past the limit a connection is closed at once, rather than left in
  // the kernel's queue for the client to wait on. Counted first, so that
  // loops taking connections at once can't pass it together.
  if (open_.fetch_add(1) >= config_.limits.connections) {
    --open_;
    ::close(fd);
    log_.Line("gallery: connection from %s refused: %d open",
              AddressKey(reinterpret_cast<const sockaddr*>(&peer)).c_str(),
              config_.limits.connections);
    return;
  }
  // The engine closes the socket itself when it won't take it (the
  // address has its most already) or fails to.
  const auto* address = reinterpret_cast<const sockaddr*>(&peer);
  adding = {};
  if (MHD_add_connection(loop.daemon, fd, address, length) != MHD_YES && !adding.started &&
      !adding.refused) {
    --open_;
    if (adding.counted) connectionsFrom_.Close(AddressKey(address));
  }
}

void GalleryServer::Resume(MHD_Connection* connection) {
  // The loop is known before the resume: once resumed, the connection may
  // be served and gone.
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_DAEMON);
  const MHD_Daemon* daemon = info ? info->daemon : nullptr;
  MHD_resume_connection(connection);
  for (auto& loop : loops_) {
    if (loop->daemon == daemon) loop->Wake();
  }
}

bool GalleryServer::Dispatch(MHD_Connection* connection, std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    // Once the workers are on their way out, a connection suspended for
    // them would never be resumed, and the engine aborts the process when
    // it stops with one.
    if (jobsClosing_) return false;
    MHD_suspend_connection(connection);
    jobs_.push_back(std::move(job));
  }
  jobsReady_.notify_one();
  return true;
}

void GalleryServer::Work() {
  std::unique_lock<std::mutex> lock(jobsMutex_);
  for (;;) {
    jobsReady_.wait(lock, [this] { return jobsClosing_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

void GalleryServer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  stopped_.notify_all();
}

int GalleryServer::Handle(MHD_Connection* connection, const char* method, const char* version,
                          const char* uploadData, std::size_t* uploadSize, Request*& request) {
  Reply reply;
  if (!request->admitted) {
    request->admitted = true;
    // Nothing refused here has its body read: the connection closes behind
    // the answer.
    if (Admit(connection, method, version, *request, reply)) return MHD_YES;
    if (reply.byHand) {
      SendByHand(connection, reply);
      return MHD_NO;
    }
  } else if (*uploadSize > 0) {
    if (!request->upload || request->body.size() + *uploadSize > request->announced) return MHD_NO;
    request->body.append(uploadData, *uploadSize);
    *uploadSize = 0;
    // A body that has fallen below the floor loses its connection.
    const double seconds = std::chrono::duration<double>(Clock::now() - request->bodyFrom).count();
    const double owed = (seconds - config_.limits.bodyGraceSeconds) *
                        static_cast<double>(config_.limits.bodyBytesPerSecond);
    if (static_cast<double>(request->body.size()) < owed) {
      log_.Line("gallery: upload from %s too slow: %zu bytes in %.0f s", request->client.c_str(),
                request->body.size(), seconds);
      return MHD_NO;
    }
    return MHD_YES;
  } else if (request->reply) {
    reply = std::move(*request->reply);
  } else if (request->dispatched) {
    return MHD_YES;
  } else if (request->upload || request->path == kPingPath || request->path == kRatePath) {
    // Writes wait for the disk and for each other: a worker makes their
    // answer, so the event loop goes on serving its other connections.
    const bool dispatched = Dispatch(connection, [this, connection, request] {
      request->reply = Respond(connection, *request);
      Resume(connection);
    });
    if (dispatched) {
      request->dispatched = true;
      return MHD_YES;
    }
    reply = Text(503, "the gallery is stopping");
  } else {
    reply = Respond(connection, *request);
  }
  MHD_Response* response =
      MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", reply.type);
  if (reply.allow) MHD_add_response_header(response, "Allow", reply.allow);
  // After a refusal what the client sends next need not start a request.
  if (reply.status >= 400) MHD_add_response_header(response, "Connection", "close");
  const int queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return queued;
}

bool GalleryServer::Admit(MHD_Connection* connection, const char* method, const char* version,
                          Request& request, Reply& reply) {
  request.client = ClientKey(connection);
  const Head head = ReadHead(connection, method, version);
  const char* length = Header(connection, "Content-Length");
  const char* transfer = Header(connection, "Transfer-Encoding");
  const bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
  if (head.bytes + kAnswerRoom > config_.limits.connectionMemory) {
    // As the engine answers a head it can't take in: 414 for a target that
    // is most of it.
    reply = request.target.size() * 2 > head.bytes ? Text(414, "the target is too long")
                                                   : Text(431, "the head is too big");
    reply.byHand = true;
  } else if (!head.plain || !WholeLine(request, method, version) ||
             std::any_of(request.target.begin(), request.target.end(),
                         [](char c) { return IsControl(c) || c == '\t' || c == ' '; })) {
    // What a proxy in front may read otherwise: a vote hidden in the body.
    reply = Text(400, "a line out of the protocol");
  } else if (head.hosts > 1) {
    reply = Text(400, "Host twice");
  } else if (head.hosts == 0 && std::strcmp(version, "HTTP/1.0") != 0) {
    reply = Text(400, "no Host line");
  } else if (request.absolute && !IsHostAndPort(request.authority)) {
    reply = Text(400, "the target's host is no host name");
  } else if (Header(connection, "Content-Encoding")) {
    // The game never compresses: nothing is inflated, whatever the method.
    reply = Text(415, "a request body is never compressed");
  } else if (length && transfer) {
    reply = Text(400, "Content-Length and Transfer-Encoding together");
  } else if (head.lengths > 1) {
    // The engine reads the first; a proxy in front may go by another.
    reply = Text(400, "Content-Length twice");
  } else if (request.path != kUploadPath) {
    if (!get) {
      reply = Text(405, "only GET here");
      reply.allow = "GET, HEAD";
    } else if (transfer || (length && std::strcmp(length, "0") != 0)) {
      reply = Text(400, "a GET has no body");
    } else {
      return true;
    }
  } else if (std::strcmp(method, "POST") != 0) {
    reply = Text(405, "an upload is a POST");
    reply.allow = "POST";
  } else if (!length) {
    reply = Text(411, "an upload needs its Content-length");
  } else {
    const auto announced = ParseInteger(length, INT64_MAX);
    const char* type = Header(connection, "Content-Type");
    const auto boundary = FormBoundary(type ? type : "");
    if (!announced || *announced < 0) {
      reply = Text(400, "bad Content-length");
    } else if (static_cast<std::uint64_t>(*announced) > config_.limits.maxBody) {
      reply =
          Text(413, "an upload is at most " + std::to_string(config_.limits.maxBody) + " bytes");
    } else if (!boundary) {
      reply = Text(400, "expected multipart/form-data");
    } else if (store_.ReadOnly()) {
      reply = Text(503, "the gallery takes no uploads for now");
    } else if (!uploads_.Take(request.client)) {
      reply = Text(429, "too many uploads from your address; try again in a minute");
    } else {
      const auto size = static_cast<std::size_t>(*announced);
      if ((bodiesHeld_ += size) <= config_.limits.bodiesInFlight) {
        request.upload = true;
        request.boundary = *boundary;
        request.announced = size;
        request.body.reserve(size);
        request.bodyFrom = Clock::now();
        return true;
      }
      bodiesHeld_ -= size;
      reply = Text(503, "too many uploads at once; try again");
    }
  }
  log_.Line("gallery: %s %s from %s refused: %d", method, request.path.substr(0, 100).c_str(),
            request.client.c_str(), reply.status);
  return false;
}

GalleryServer::Reply GalleryServer::Respond(MHD_Connection* connection, Request& request) {
  if (request.upload) return Upload(request);
  if (request.path == kListPath) return List(connection, request);
  if (request.path == kPingPath) return Ping(request);
  if (request.path == kRatePath) return Rate(request);
  return File(request);
}

void GalleryServer::Finished(Request* request) {
  if (!request) return;
  if (request->upload) bodiesHeld_ -= request->announced;
  delete request;
}

GalleryServer::Reply GalleryServer::Upload(Request& request) {
  const auto form = ParseForm(request.body, request.boundary);
  if (!form) return Text(400, "not a form of the game's");
  std::string values[5];
  const char* names[] = {"name", "autor", "csum", "save", "thumb"};
  for (int i = 0; i < 5; ++i) {
    const auto field = form->find(names[i]);
    if (field == form->end()) return Text(400, std::string("no field \"") + names[i] + "\"");
    values[i] = field->second;
  }
  // The body is not needed any more; the checks make their own copies.
  std::string().swap(request.body);
  const CheckedUpload checked =
      CheckUpload({values[0], values[1], values[2], values[3], values[4]}, config_.upload);
  if (!checked.garden) {
    log_.Line("gallery: upload from %s refused: %s", request.client.c_str(),
              checked.refusal.c_str());
    return Text(400, checked.refusal);
  }
  const auto id = store_.Add(*checked.garden);
  if (!id) return Text(500, "the garden could not be stored");
  std::fprintf(stderr, "gallery: garden %lld stored from %s\n", static_cast<long long>(*id),
               request.client.c_str());
  return Text(200, "OK " + std::to_string(*id));
}

GalleryServer::Reply GalleryServer::List(MHD_Connection* connection, const Request& request) {
  Query query = RawQuery(request.target);
  PageQuery page;
  const auto number = ParseInteger(query["page"], INT_MAX);
  if (!number) return Text(400, "bad page");
  page.page = static_cast<int>(std::max<std::int64_t>(*number, INT_MIN));
  const std::string& sort = query["sort"];
  if (sort == "date") {
    page.sort = SortOrder::kNewest;
  } else if (sort == "popularity") {
    page.sort = SortOrder::kPopular;
  } else if (sort == "rating") {
    page.sort = SortOrder::kBestRated;
  } else {
    return Text(400, "bad sort");
  }
  const std::string& rated = query["rated"];
  if (rated != "0" && rated != "1") return Text(400, "bad rated");
  page.unratedOnly = rated == "0";
  if (!query.count("csum")) return Text(400, "no csum");
  if (query["csum"] != "0") page.owner = query["csum"];

  const auto listed = store_.List(page);
  if (!listed) return Text(500, "the gallery could not be read");
  const std::string host = FilesHost(connection, request);
  std::string body = std::to_string(listed->pages) + "\n";
  for (const GardenEntry& e : listed->entries) {
    body += host + kFilesPath + std::to_string(e.id) + "&" + e.name + "&" + DateText(e.uploaded) +
            "&" + e.author + "&" + RatingText(e) + "&" + std::to_string(e.pings) + "&" + e.owner +
            "&" + std::to_string(e.id) + "\n";
  }
  return {200, body, "text/plain"};
}

GalleryServer::Reply GalleryServer::Ping(const Request& request) {
  const auto id = ParseGardenId(RawQuery(request.target)["id"]);
  if (!id) return Text(400, "bad id");
  if (store_.ReadOnly()) return Text(503, "the gallery counts nothing for now");
  if (!pings_.Take(request.client)) return Text(429, "too many pings from your address");
  return OutcomeReply(store_.Ping(*id, request.client), "the ping could not be counted");
}

GalleryServer::Reply GalleryServer::Rate(const Request& request) {
  Query query = RawQuery(request.target);
  const auto id = ParseGardenId(query["id"]);
  if (!id) return Text(400, "bad id");
  const std::string& vote = query["vote"];
  if (vote.size() != 1 || vote[0] < '1' || vote[0] > '5') return Text(400, "a vote is 1 to 5");
  if (store_.ReadOnly()) return Text(503, "the gallery counts nothing for now");
  if (!votes_.Take(request.client)) return Text(429, "too many votes from your address");
  return OutcomeReply(store_.Vote(*id, vote[0] - '0', request.client),
                      "the vote could not be counted");
}

GalleryServer::Reply GalleryServer::File(const Request& request) {
  std::int64_t id = 0;
  bool thumb = false;
  if (!ParseFilePath(request.path, id, thumb)) return Text(404, "not found");
  const auto bytes = store_.ReadFile(id, thumb ? GardenFile::kThumbnail : GardenFile::kSave);
  if (!bytes) return Text(404, "no such garden");
  return {200, *bytes, thumb ? "image/jpeg" : "application/octet-stream"};
}

std::string GalleryServer::FilesHost(MHD_Connection* connection, const Request& request) const {
  if (!config_.publicHost.empty()) return config_.publicHost;
  // An absolute target's host stands for the Host line, as HTTP has it.
  if (request.absolute) return request.authority;
  const char* host = Header(connection, "Host");
  if (host && IsHostAndPort(host)) return host;
  // No usable Host line: the address the request came in on.
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (!info || ::getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return "127.0.0.1";
  }
  return AddressAndPort(local);
}

std::string GalleryServer::ClientKey(MHD_Connection* connection) const {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  const sockaddr* peer = info ? info->client_addr : nullptr;
  if (!proxyKey_.empty() && PeerText(peer) == proxyKey_) {
    std::string forwarded;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &LastForwarded, &forwarded);
    if (const auto key = AddressKey(forwarded)) return *key;
    // A proxy set up without the line makes all its clients one address,
    // whose limits they then share. Said once a minute at most, with how
    // often, to leave the log room for the rest.
    const long seen = ++unforwarded_;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
    std::int64_t said = unforwardedSaid_.load();
    if (now - said >= 60 && unforwardedSaid_.compare_exchange_strong(said, now)) {
      unforwarded_ -= seen;
      log_.Line(
          "gallery: %ld request(s) from the trusted proxy %s %s: counted under its own address",
          seen, proxyKey_.c_str(),
          Header(connection, "X-Forwarded-For") ? "with no address last in X-Forwarded-For"
                                                : "without an X-Forwarded-For line");
    }
  }
  return AddressKey(peer);
}

}  // namespace gallery
