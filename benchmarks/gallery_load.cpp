// The gallery server under a crowd of game clients on loopback: 50 at once,
// a few thousand requests mixing page lists, thumbnails, uploads, pings and
// votes, each on its own connection as the game makes them. Reports
// requests per second and latency; fails on any failed request or any
// acknowledged upload missing from the store. A second run kills the server
// with SIGKILL half-way and checks, after a restart, that every upload it
// had acknowledged is there, byte for byte.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "server/gallery_server.h"
#include "server/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 50;
constexpr int kRequestsEach = 80;  // 4000 in all
constexpr int kSeedGardens = 30;
constexpr int kTimeoutMs = 10000;
const char kPlayerId[] = "05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn";

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Sends the request on a new connection and reads the answer: to the
// close, or, for a keep-alive answer, to its Content-Length. Status 0 when
// nothing usable came.
struct Answer {
  int status = 0;
  std::string body;
};

Answer Exchange(int port, const std::string& request) {
  Answer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return answer;
  }
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string all;
  char buf[16384];
  for (;;) {
    const std::size_t head = all.find("\r\n\r\n");
    if (head != std::string::npos) {
      const std::size_t at = all.find("Content-Length: ");
      if (at != std::string::npos && at < head &&
          all.size() >= head + 4 + std::stoul(all.substr(at + 16))) {
        break;
      }
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kTimeoutMs) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t head = all.find("\r\n\r\n");
  if (all.compare(0, 5, "HTTP/") == 0 && head != std::string::npos) {
    answer.status = std::atoi(all.c_str() + all.find(' ') + 1);
    answer.body = all.substr(head + 4);
  }
  return answer;
}

// The game's GET: request line and Host line only.
Answer Get(int port, const std::string& path) {
  return Exchange(
      port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
}

std::string Thumbnail() {
  plat::Pixmap pm;
  pm.width = 192;
  pm.height = 144;
  pm.rgba.resize(192 * 144 * 4);
  for (std::size_t i = 0; i < pm.rgba.size(); ++i) pm.rgba[i] = static_cast<std::uint8_t>(i * 7);
  char dir[] = "/tmp/floravia-bench-XXXXXX";
  const std::string path = std::string(mkdtemp(dir)) + "/t.jpg";
  plat::SavePixmapJPEG(pm, path, 75);
  std::string bytes = plat::ReadWholeFile(path).value_or(std::string());
  fs::remove_all(dir);
  return bytes;
}

std::string GardenText(const std::string& name) {
  std::string text = name + "\r\ngfx/backgrounds/plaza\r\n0\r\n";
  for (int i = 0; i < 40; ++i) {
    text += std::to_string(1000 + i % 9) + "?" + std::to_string(20 * i) + "?" +
            std::to_string(300 + i) + "\r\n";
  }
  return text;
}

// The upload request as the game writes it, lines and count included.
std::string UploadRequest(int port, const std::string& name, const std::string& save,
                          const std::string& thumbText) {
  const std::string delimiter = "------------Q3wErTzUiOp0aSdFgHjK12";
  const std::string id = kPlayerId;
  std::string parts;
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &name}, {"autor", &name}, {"csum", &id}, {"save", &save}, {"thumb", &thumbText}};
  for (const auto& [field, value] : fields) {
    parts += delimiter + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n" +
             *value + "\r\n";
  }
  // The count takes in the header's blank line and leaves out the final "--".
  const std::size_t n = 2 + parts.size() + delimiter.size() + 2;
  return std::string("POST ") + gallery::kUploadPath +
         " HTTP/1.1\r\nUser-Agent: Floravia\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nAccept: text/html, image/png, image/jpeg, image/gif, image/x-xbitmap, */*\r\n"
         "Accept-Language: de, en\r\n"
         "Accept-Charset: windows-1252;q=1.0, utf-8;q=1.0, utf-16;q=1.0, iso-8859-1;q=0.6, "
         "*;q=0.1\r\nAccept-Encoding: deflate, gzip, x-gzip, identity, *;q=0\r\n"
         "Referer: http://www.floravia.example/\r\nConnection: Keep-Alive, TE\r\n"
         "TE: deflate, gzip, chunked, identity, trailers\r\nContent-length: " +
         std::to_string(n) +
         "\r\nContent-Type: multipart/form-data; boundary=" + delimiter.substr(2) + "\r\n\r\n" +
         parts + delimiter + "--\r\n\r\n\r\n";
}

class ServerProcess {
 public:
  ServerProcess(const std::string& dataDir, int port) : port_(port) {
    pid_ = fork();
    if (pid_ == 0) {
      const int log = ::open((dataDir + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, 2);
      const std::string p = std::to_string(port);
      execl(FLORAVIA_GALLERY_BIN, FLORAVIA_GALLERY_BIN, "--port", p.c_str(), "--data",
            dataDir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && Get(port_, "/").status == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() { Stop(SIGTERM); }
  void Stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int port_;
  pid_t pid_ = -1;
};

struct Sent {
  std::string name;
  std::string save;
};

struct Tally {
  std::mutex mutex;
  std::vector<double> latencyMs;
  std::vector<double> uploadMs;  // the uploads among them
  std::vector<Sent> acknowledged;
  std::atomic<int> failed{0};
};

// One client's turn of requests; stops early once `stop` is set.
void Client(int port, int seed, int requests, const std::string& thumbText, Tally& tally,
            const std::atomic<bool>& stop) {
  std::mt19937 random(static_cast<unsigned>(seed));
  const char* sorts[] = {"date", "popularity", "rating"};
  for (int r = 0; r < requests && !stop; ++r) {
    const int kind = static_cast<int>(random() % 100);
    const int garden = 1 + static_cast<int>(random() % kSeedGardens);
    const auto start = Clock::now();
    Answer answer;
    std::string save;
    if (kind < 40) {
      answer =
          Get(port, std::string(gallery::kListPath) + "?page=" + std::to_string(1 + random() % 4) +
                        "&sort=" + sorts[random() % 3] + "&rated=" + (random() % 4 ? "1" : "0") +
                        "&csum=0");
    } else if (kind < 70) {
      answer = Get(port, gallery::kFilesPath + std::to_string(garden) + ".jpg");
    } else if (kind < 80) {
      const std::string name = "Load " + std::to_string(seed) + "-" + std::to_string(r);
      save = GardenText(name);
      answer = Exchange(port, UploadRequest(port, name, save, thumbText));
    } else if (kind < 90) {
      answer = Get(port, std::string(gallery::kRatePath) + "?id=" + std::to_string(garden) +
                             "&vote=" + std::to_string(1 + random() % 5));
    } else {
      answer = Get(port, std::string(gallery::kPingPath) + "?id=" + std::to_string(garden));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(tally.mutex);
    if (answer.status != 200) {
      ++tally.failed;
      continue;
    }
    tally.latencyMs.push_back(ms);
    if (!save.empty()) tally.uploadMs.push_back(ms);
    if (!save.empty()) tally.acknowledged.push_back({save.substr(0, save.find('\r')), save});
  }
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::string Scratch() {
  char dir[] = "/tmp/floravia-bench-XXXXXX";
  return mkdtemp(dir);
}

// Seeds the gallery so that pages and thumbnails have something to show.
bool Seed(int port, const std::string& thumbText) {
  for (int i = 1; i <= kSeedGardens; ++i) {
    const std::string name = "Seed " + std::to_string(i);
    if (Exchange(port, UploadRequest(port, name, GardenText(name), thumbText)).status != 200) {
      return false;
    }
  }
  return true;
}

// Acknowledged uploads that the store, opened afresh, lacks or holds with
// other bytes; -1 when it can't be read.
int MissingUploads(const std::string& dataDir, const std::vector<Sent>& acknowledged,
                   std::int64_t& stored) {
  std::string error;
  auto store = gallery::SqliteStore::Open(dataDir, error);
  if (!store) return -1;
  stored = store->Count().value_or(-1);
  std::map<std::string, std::int64_t> ids;
  gallery::PageQuery query;
  for (query.page = 1;; ++query.page) {
    const auto page = store->List(query);
    if (!page || page->entries.empty()) break;
    for (const auto& e : page->entries) ids[e.name] = e.id;
  }
  int missing = 0;
  for (const Sent& s : acknowledged) {
    const auto id = ids.find(s.name);
    if (id == ids.end() || store->ReadFile(id->second, gallery::GardenFile::kSave) != s.save) {
      ++missing;
    }
  }
  return missing;
}

void GalleryLoad(benchmark::State& state) {
  const std::string thumbText = base64_enc(Thumbnail(), 1);
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    ServerProcess server(data, port);
    if (!Seed(port, thumbText)) {
      state.SkipWithError("the server took no seed garden");
      break;
    }
    Tally tally;
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] { Client(port, c + 1, kRequestsEach, thumbText, tally, stop); });
    }
    for (auto& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server.Stop(SIGTERM);

    std::int64_t stored = 0;
    const int missing = MissingUploads(data, tally.acknowledged, stored);
    const auto expected = static_cast<std::int64_t>(kSeedGardens + tally.acknowledged.size());
    state.counters["requests"] = static_cast<double>(tally.latencyMs.size() + tally.failed);
    state.counters["req_per_s"] = static_cast<double>(tally.latencyMs.size()) / seconds;
    state.counters["p50_ms"] = Percentile(tally.latencyMs, 0.50);
    state.counters["p99_ms"] = Percentile(tally.latencyMs, 0.99);
    state.counters["upload_p99_ms"] = Percentile(tally.uploadMs, 0.99);
    state.counters["failed"] = tally.failed.load();
    state.counters["uploads"] = static_cast<double>(tally.acknowledged.size());
    state.counters["lost"] = missing;
    fs::remove_all(scratch);
    if (tally.failed > 0) state.SkipWithError("requests failed");
    if (missing != 0 || stored != expected) {
      state.SkipWithError("acknowledged uploads missing from the store");
    }
  }
}

void GalleryKilledMidLoad(benchmark::State& state) {
  const std::string thumbText = base64_enc(Thumbnail(), 1);
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    auto server = std::make_unique<ServerProcess>(data, port);
    if (!Seed(port, thumbText)) {
      state.SkipWithError("the server took no seed garden");
      break;
    }
    Tally tally;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back(
          [&, c] { Client(port, 1000 + c, kRequestsEach, thumbText, tally, stop); });
    }
    // Half-way through, by the count of answers, the server dies at once.
    while (true) {
      {
        std::lock_guard<std::mutex> lock(tally.mutex);
        if (tally.latencyMs.size() + tally.failed >= kClients * kRequestsEach / 2) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server->Stop(SIGKILL);
    stop = true;
    for (auto& t : clients) t.join();

    // The server comes back on the same folder and serves again.
    server = std::make_unique<ServerProcess>(data, port);
    const bool serves =
        Get(port, std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0").status ==
        200;
    server->Stop(SIGTERM);
    std::int64_t stored = 0;
    const int missing = MissingUploads(data, tally.acknowledged, stored);
    state.counters["uploads"] = static_cast<double>(tally.acknowledged.size());
    state.counters["lost"] = missing;
    state.counters["stored"] = static_cast<double>(stored);
    fs::remove_all(scratch);
    if (!serves) state.SkipWithError("the server did not come back");
    if (missing != 0 ||
        stored < static_cast<std::int64_t>(kSeedGardens + tally.acknowledged.size())) {
      state.SkipWithError("an acknowledged upload was lost");
    }
  }
}

BENCHMARK(GalleryLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryKilledMidLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
