#include "server/gallery_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <map>

#include "server/client_connection.h"

namespace gallery {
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
    v = std::min(v * 10 + (text[i] - '0'), most);
  }
  return text[0] == '-' ? -v : v;
}

// Ids are what the store handed out: at most 18 digits, so never saturated.
std::optional<std::int64_t> ParseGardenId(const std::string& text) {
  if (text.empty() || text.size() > 18 || text[0] == '-') return std::nullopt;
  return ParseInteger(text, INT64_MAX);
}

void Answer(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain");
}

void AnswerOutcome(httplib::Response& res, Outcome outcome, const char* failure) {
  switch (outcome) {
    case Outcome::kDone:
      return Answer(res, 200, "OK");
    case Outcome::kUnknownGarden:
      return Answer(res, 404, "no such garden");
    case Outcome::kFailed:
      return Answer(res, 500, failure);
  }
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

// The library's server, its connections served under ServerLimits.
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
    ClientConnection connection(sock, limits_);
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
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  http_->set_exception_handler(
      [](Req, Res res, std::exception_ptr) { Answer(res, 500, "server error"); });
  http_->Post(Exactly(kUploadPath), [this](Req req, Res res) { Upload(req, res); });
  http_->Get(Exactly(kListPath), [this](Req req, Res res) { List(req, res); });
  http_->Get(Exactly(kPingPath), [this](Req req, Res res) { Ping(req, res); });
  http_->Get(Exactly(kRatePath), [this](Req req, Res res) { Rate(req, res); });
  // Only digits and one of two endings match: nothing else reaches the disk.
  http_->Get(std::string(kFilesPath) + R"(([0-9]{1,18})\.(jpg|sav))",
             [this](Req req, Res res) { File(req, res); });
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

void GalleryServer::Upload(const httplib::Request& req, httplib::Response& res) {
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
}

void GalleryServer::List(const httplib::Request& req, httplib::Response& res) {
  Query query = RawQuery(req.target);
  PageQuery page;
  const auto number = ParseInteger(query["page"], INT_MAX);
  if (!number) return Answer(res, 400, "bad page");
  page.page = static_cast<int>(std::max<std::int64_t>(*number, INT_MIN));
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
  if (!query.count("csum")) return Answer(res, 400, "no csum");
  if (query["csum"] != "0") page.owner = query["csum"];

  const auto listed = store_.List(page);
  if (!listed) return Answer(res, 500, "the gallery could not be read");
  const std::string host = FilesHost(req);
  std::string body = std::to_string(listed->pages) + "\n";
  for (const GardenEntry& e : listed->entries) {
    body += host + kFilesPath + std::to_string(e.id) + "&" + e.name + "&" + DateText(e.uploaded) +
            "&" + e.author + "&" + RatingText(e) + "&" + std::to_string(e.pings) + "&" + e.owner +
            "&" + std::to_string(e.id) + "\n";
  }
  res.set_content(body, "text/plain");
}

void GalleryServer::Ping(const httplib::Request& req, httplib::Response& res) {
  const auto id = ParseGardenId(RawQuery(req.target)["id"]);
  if (!id) return Answer(res, 400, "bad id");
  AnswerOutcome(res, store_.Ping(*id), "the ping could not be counted");
}

void GalleryServer::Rate(const httplib::Request& req, httplib::Response& res) {
  Query query = RawQuery(req.target);
  const auto id = ParseGardenId(query["id"]);
  if (!id) return Answer(res, 400, "bad id");
  const std::string& vote = query["vote"];
  if (vote.size() != 1 || vote[0] < '1' || vote[0] > '5') {
    return Answer(res, 400, "a vote is 1 to 5");
  }
  AnswerOutcome(res, store_.Vote(*id, vote[0] - '0'), "the vote could not be counted");
}

void GalleryServer::File(const httplib::Request& req, httplib::Response& res) {
  const auto id = ParseGardenId(req.matches[1]);
  const bool thumb = req.matches[2] == "jpg";
  const auto bytes =
      id ? store_.ReadFile(*id, thumb ? GardenFile::kThumbnail : GardenFile::kSave) : std::nullopt;
  if (!bytes) return Answer(res, 404, "no such garden");
  res.set_content(*bytes, thumb ? "image/jpeg" : "application/octet-stream");
}

std::string GalleryServer::FilesHost(const httplib::Request& req) const {
  if (!config_.publicHost.empty()) return config_.publicHost;
  const std::string host = req.get_header_value("Host");
  if (IsHostAndPort(host)) return host;
  // No usable Host line: the address the request came in on.
  const bool v6 = req.local_addr.find(':') != std::string::npos;
  return (v6 ? "[" + req.local_addr + "]" : req.local_addr) + ":" + std::to_string(req.local_port);
}

}  // namespace gallery
