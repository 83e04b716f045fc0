#include "server/gallery_server.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace gallery {
namespace {

using Clock = std::chrono::steady_clock;

// One client connection under the server's limits: every wait is bounded by
// the silence limit and by the connection's own deadline, and the request
// head and body by their sizes. A slow or endless client loses its
// connection instead of holding a thread.
class Connection : public httplib::Stream {
 public:
  Connection(int fd, const ServerLimits& limits)
      : fd_(fd), limits_(limits), deadline_(Clock::now() + Ms(limits.connectionMs)) {}

  // Waits for the next request's first byte, passing over the empty lines a
  // client may send between requests (the game's upload ends with two).
  bool AwaitRequest(int waitMs) {
    for (;;) {
      if (pos_ == end_ && !Fill(waitMs)) return false;
      while (pos_ < end_ && (buf_[pos_] == '\r' || buf_[pos_] == '\n')) ++pos_;
      if (pos_ < end_) break;
    }
    head_.clear();
    bodyBytes_ = 0;
    headDone_ = false;
    bodyTooLong_ = false;
    atLineStart_ = false;
    answered_ = false;
    status_ = 0;
    cut_ = nullptr;
    return true;
  }

  // After a request: false once a read failed (a limit, silence, the close)
  // or the request was refused: what the client sends next need not start
  // a request. A request cut off by a size limit that the library left
  // unanswered gets its answer here.
  bool Reusable() {
    if (!broken_) return status_ < 400;
    if (!answered_ && cut_ != nullptr) {
      const std::string answer =
          std::string("HTTP/1.1 ") + cut_ + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      write(answer.data(), answer.size());
    }
    return false;
  }

  // Stops sending, then reads what the client still sends for a moment, so
  // that closing does not reset the connection under an answer it has not
  // read yet.
  void Close() {
    ::shutdown(fd_, SHUT_WR);
    const auto until = std::min(deadline_, Clock::now() + Ms(1000));
    std::size_t drained = 0;
    char scratch[4096];
    while (drained < 65536) {
      const int wait = MsUntil(until);
      pollfd p{fd_, POLLIN, 0};
      if (wait <= 0 || ::poll(&p, 1, wait) <= 0) break;
      const ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
      if (n <= 0) break;
      drained += static_cast<std::size_t>(n);
    }
    ::close(fd_);
  }

  bool is_readable() const override { return pos_ < end_ || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  // Waits until all the bytes asked for have come (the library asks only for
  // bytes the request still owes): its multipart parser refuses a body whose
  // first piece is shorter than the first delimiter line, and the game
  // writes that line and its CR LF apart.
  ssize_t read(char* ptr, size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (pos_ == end_ && !Fill(limits_.silenceMs)) {
        broken_ = true;
        break;
      }
      const std::size_t n = std::min(size - done, end_ - pos_);
      if (!Count(buf_ + pos_, n)) {
        broken_ = true;
        return -1;
      }
      std::memcpy(ptr + done, buf_ + pos_, n);
      pos_ += n;
      done += n;
    }
    return done > 0 ? static_cast<ssize_t>(done) : -1;
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    if (!answered_ && size > 12 && std::strncmp(ptr, "HTTP/1.", 7) == 0) {
      status_ = std::atoi(ptr + 9);
    }
    const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    answered_ = answered_ || n > 0;
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      Name(addr, len, ip, port);
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      Name(addr, len, ip, port);
  }

  socket_t socket() const override { return fd_; }

 private:
  static std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms); }
  static int MsUntil(Clock::time_point t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
  }

  static void Name(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  bool Wait(short events, int limitMs = -1) const {
    const int wait = std::min(limitMs < 0 ? limits_.silenceMs : limitMs, MsUntil(deadline_));
    if (wait <= 0) return false;
    pollfd p{fd_, events, 0};
    return ::poll(&p, 1, wait) > 0 && (p.revents & (events | POLLHUP)) != 0;
  }

  // Keeps the head and the body of the current request within their limits.
  bool Count(const char* bytes, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && !headDone_; ++i) {
      if (bytes[i] == '\n') {
        headDone_ = atLineStart_;
        atLineStart_ = true;
      } else if (bytes[i] != '\r') {
        atLineStart_ = false;
      }
    }
    head_.append(bytes, i);
    if (head_.size() > limits_.maxHead) {
      cut_ = "431 Request Header Fields Too Large";
      return false;
    }
    if (i > 0 && headDone_) bodyTooLong_ = AnnouncedLength() > limits_.maxBody;
    bodyBytes_ += n - i;
    // Room for chunk framing around the largest body.
    if ((n > i && bodyTooLong_) || bodyBytes_ > limits_.maxBody + 65536) {
      cut_ = "413 Payload Too Large";
      return false;
    }
    return true;
  }

  // The Content-Length the head announces; 0 without one. A body announced
  // too long is refused without waiting for it.
  std::size_t AnnouncedLength() const {
    static const char kName[] = "\ncontent-length:";
    std::string lower(head_.size(), ' ');
    std::transform(head_.begin(), head_.end(), lower.begin(), [](char c) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    const std::size_t at = lower.find(kName);
    if (at == std::string::npos) return 0;
    return std::strtoull(lower.c_str() + at + sizeof kName - 1, nullptr, 10);
  }

  bool Fill(int waitMs) {
    if (!Wait(POLLIN, waitMs)) return false;
    const ssize_t n = ::recv(fd_, buf_, sizeof buf_, 0);
    if (n <= 0) return false;
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  int fd_;
  const ServerLimits& limits_;
  Clock::time_point deadline_;
  char buf_[4096];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string head_;
  std::size_t bodyBytes_ = 0;
  bool headDone_ = false;
  bool bodyTooLong_ = false;
  bool atLineStart_ = false;
  bool answered_ = false;  // some of an answer went out
  int status_ = 0;         // its status
  bool broken_ = false;
  const char* cut_ = nullptr;  // the status of a size limit that cut the request
};

// The query as the game writes it: pieces joined by "&", nothing encoded,
// so nothing is decoded either. The first of a repeated key counts.
std::map<std::string, std::string> RawQuery(const std::string& target) {
  std::map<std::string, std::string> query;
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

// "-"? and digits; saturates, so a huge page number is simply out of range.
std::optional<std::int64_t> ParseInteger(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() - i > 30) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), INT_MAX);
  }
  return text[0] == '-' ? -v : v;
}

std::optional<std::int64_t> ParseGardenId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text[0] == '-') return std::nullopt;
  return ParseInteger(text);
}

void Answer(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain");
}

std::string DateText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string RatingText(const GardenEntry& e) {
  if (e.votes == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f",
                static_cast<double>(e.voteSum) / static_cast<double>(e.votes));
  return text;
}

// A route for exactly this path: the library takes patterns as regexes.
std::string Exactly(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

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

// httplib's server with the connections served under ServerLimits.
class GalleryServer::Http : public httplib::Server {
 public:
  explicit Http(const ServerLimits& limits) : limits_(limits) {
    const int threads = std::max(1, limits.threads);
    new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    set_payload_max_length(limits.maxBody);
  }

  bool Bind(const std::string& host, int port) {
    if (!bind_to_port(host, port)) return false;
    // The library listens with a backlog of five; a burst of clients needs more.
    ::listen(svr_sock_, SOMAXCONN);
    return true;
  }

  int BoundPort() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return 0;
  }

 protected:
  bool process_and_close_socket(socket_t sock) override {
    Connection connection(sock, limits_);
    bool ok = false;
    for (int served = 0; served < limits_.requestsPerConnection; ++served) {
      if (svr_sock_ == INVALID_SOCKET) break;
      if (!connection.AwaitRequest(served == 0 ? limits_.silenceMs : limits_.keepAliveMs)) break;
      const bool last = served + 1 == limits_.requestsPerConnection;
      bool closed = false;
      ok = process_request(connection, last, closed, nullptr);
      if (!connection.Reusable() || !ok || closed) break;
    }
    connection.Close();
    return ok;
  }

 private:
  ServerLimits limits_;
};

GalleryServer::GalleryServer(GalleryStore& store, ServerConfig config)
    : store_(store), config_(std::move(config)), http_(std::make_unique<Http>(config_.limits)) {
  Route();
}

GalleryServer::~GalleryServer() { Stop(); }

bool GalleryServer::Bind(std::string& error) {
  if (!http_->Bind(config_.bind, config_.port)) {
    error = "cannot listen on " + config_.bind + ":" + std::to_string(config_.port);
    return false;
  }
  port_ = http_->BoundPort();
  return true;
}

void GalleryServer::Serve() {
  if (port_ != 0) http_->listen_after_bind();
}

void GalleryServer::Stop() { http_->stop(); }

void GalleryServer::Route() {
  httplib::Server& http = *http_;

  http.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                std::exception_ptr) { Answer(res, 500, "server error"); });

  http.Post(Exactly(kUploadPath), [this](const httplib::Request& req, httplib::Response& res) {
    if (!req.is_multipart_form_data()) return Answer(res, 400, "expected multipart/form-data");
    std::map<std::string, std::string> values;
    for (const char* field : {"name", "autor", "csum", "save", "thumb"}) {
      if (req.files.count(field) != 1) {
        return Answer(res, 400, std::string("one field \"") + field + "\" expected");
      }
      values[field] = req.files.find(field)->second.content;
    }
    const CheckedUpload checked = CheckUpload(
        {values["name"], values["autor"], values["csum"], values["save"], values["thumb"]},
        config_.upload);
    if (!checked.garden) {
      std::fprintf(stderr, "gallery: upload from %s refused: %s\n", req.remote_addr.c_str(),
                   checked.refusal.c_str());
      return Answer(res, 400, checked.refusal);
    }
    const auto id = store_.Add(*checked.garden);
    if (!id) return Answer(res, 500, "the garden could not be stored");
    std::fprintf(stderr, "gallery: garden %lld stored from %s\n", static_cast<long long>(*id),
                 req.remote_addr.c_str());
    Answer(res, 200, "OK " + std::to_string(*id));
  });

  http.Get(Exactly(kListPath), [this](const httplib::Request& req, httplib::Response& res) {
    auto query = RawQuery(req.target);
    PageQuery page;
    const auto number = ParseInteger(query["page"]);
    if (!number) return Answer(res, 400, "bad page");
    page.page = static_cast<int>(std::clamp<std::int64_t>(*number, INT_MIN, INT_MAX));
    const std::string& sort = query["sort"];
    if (sort == "date") {
      page.sort = SortOrder::kNewest;
    } else if (sort == "popularity") {
      page.sort = SortOrder::kPopular;
    } else if (sort == "rating") {
      page.sort = SortOrder::kBestRated;
    } else {
      return Answer(res, 400, "bad sort");
    }
    const std::string& rated = query["rated"];
    if (rated != "0" && rated != "1") return Answer(res, 400, "bad rated");
    page.unratedOnly = rated == "0";
    if (!query.count("csum")) return Answer(res, 400, "bad csum");
    if (query["csum"] != "0") page.owner = query["csum"];

    const auto listed = store_.List(page);
    if (!listed) return Answer(res, 500, "the gallery could not be read");
    std::string host = config_.publicHost;
    if (host.empty()) host = req.get_header_value("Host");
    if (!IsHostAndPort(host)) {
      host = req.local_addr.find(':') != std::string::npos ? "[" + req.local_addr + "]"
                                                           : req.local_addr;
      host += ":" + std::to_string(req.local_port);
    }
    std::string body = std::to_string(listed->pages) + "\n";
    for (const GardenEntry& e : listed->entries) {
      body += host + kFilesPath + std::to_string(e.id) + "&" + e.name + "&" + DateText(e.uploaded) +
              "&" + e.author + "&" + RatingText(e) + "&" + std::to_string(e.pings) + "&" + e.owner +
              "&" + std::to_string(e.id) + "\n";
    }
    res.set_content(body, "text/plain");
  });

  http.Get(Exactly(kPingPath), [this](const httplib::Request& req, httplib::Response& res) {
    const auto id = ParseGardenId(RawQuery(req.target)["id"]);
    if (!id) return Answer(res, 400, "bad id");
    switch (store_.Ping(*id)) {
      case Outcome::kDone:
        return Answer(res, 200, "OK");
      case Outcome::kUnknownGarden:
        return Answer(res, 404, "no such garden");
      case Outcome::kFailed:
        return Answer(res, 500, "the ping could not be counted");
    }
  });

  http.Get(Exactly(kRatePath), [this](const httplib::Request& req, httplib::Response& res) {
    auto query = RawQuery(req.target);
    const auto id = ParseGardenId(query["id"]);
    if (!id) return Answer(res, 400, "bad id");
    const std::string& vote = query["vote"];
    if (vote.size() != 1 || vote[0] < '1' || vote[0] > '5') {
      return Answer(res, 400, "a vote is 1 to 5");
    }
    switch (store_.Vote(*id, vote[0] - '0')) {
      case Outcome::kDone:
        return Answer(res, 200, "OK");
      case Outcome::kUnknownGarden:
        return Answer(res, 404, "no such garden");
      case Outcome::kFailed:
        return Answer(res, 500, "the vote could not be counted");
    }
  });

  // Only digits and one of two endings match: nothing else reaches the disk.
  const std::string files = std::string(kFilesPath) + R"(([0-9]{1,18})\.(jpg|sav))";
  http.Get(files, [this](const httplib::Request& req, httplib::Response& res) {
    const auto id = ParseGardenId(req.matches[1]);
    const bool thumb = req.matches[2] == "jpg";
    const auto bytes = id ? store_.ReadFile(*id, thumb ? GardenFile::kThumbnail : GardenFile::kSave)
                          : std::nullopt;
    if (!bytes) return Answer(res, 404, "no such garden");
    res.set_content(*bytes, thumb ? "image/jpeg" : "application/octet-stream");
  });
}

}  // namespace gallery
