// The gallery server under a crowd of game clients on loopback: 50 at once,
// each from its own address, a few thousand requests mixing page lists,
// thumbnails, uploads, pings and votes, each on its own connection as the
// game makes them; first alone, then while 200 slow clients trickle bytes
// of heads and bodies. Reports requests per second and latency of both;
// fails on any failed request or any acknowledged upload missing from the
// store. A second run kills the server with SIGKILL half-way and checks,
// after a restart, that every upload it had acknowledged is there, byte for
// byte. Three more fill a gallery of 15,000 gardens: the page lists' rates,
// the write-ahead log's size under a flood of pings and votes, and backups
// taken under such a flood.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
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

// Each of these threads is one client with its own loopback source address; Address puts 2 + c in
// the last number, so the count must stay at or below 254 for the addresses to stay valid.
constexpr int kClients = 50;
constexpr int kRequestsEach = 80;  // 4000 in all
// Client draws garden ids from 1 to this number, and Seed uploads this many gardens before any
// crowd starts, so thumbnails, votes and pings aim at gardens the run itself put there.
constexpr int kSeedGardens = 30;
// Exchange waits this long in poll for each further read; a server that says nothing ends the
// exchange with what arrived so far, usually status 0.
constexpr int kTimeoutMs = 10000;
// Sent as the csum field of every upload; FillGallery also writes it as the owner column, cut to
// 45 characters with a number appended when no files are made.
const char kPlayerId[] = "05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn";

// Binding to port 0 makes the kernel pick a free loopback port; getsockname reads the number back
// and the socket is closed so the server can bind that port itself.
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
  // Stays 0 when the connect failed or the bytes read don't begin with "HTTP/" and contain a
  // complete head; Client and Hammer count anything but 200 as a failure.
  int status = 0;
  std::string body;
};

// A socket from a loopback address of its own (Linux answers all of
// 127.0.0.0/8): the server's limits count each client apart.
int SocketFrom(const std::string& from) {
  // SOCK_CLOEXEC keeps these sockets out of the gallery servers that ServerProcess forks and
  // execs, so a server never holds a benchmark client's connection open. With an empty from the
  // kernel picks the source address.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!from.empty()) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
  }
  return fd;
}

// Opens a fresh connection for every call, sends the whole request and reads until the answer is
// complete. No connection is reused, so each request pays its own connect, as the game's do.
Answer Exchange(int port, const std::string& request, const std::string& from = "") {
  Answer answer;
  const int fd = SocketFrom(from);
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
    // MSG_NOSIGNAL turns a write to a connection the server already closed into a failed send
    // instead of a SIGPIPE that would kill the benchmark; the loop then stops sending and still
    // reads whatever answer came.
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
      // Only the exact spelling "Content-Length: " is found, so an answer spelled otherwise is
      // read to the close or the timeout. Example: a head whose blank line starts at offset 120
      // with Content-Length: 500 is complete at 120 + 4 + 500 = 624 bytes.
      if (at != std::string::npos && at < head &&
          all.size() >= head + 4 + std::stoul(all.substr(at + 16))) {
        break;
      }
    }
    pollfd p{fd, POLLIN, 0};
    // A zero timeout result or an error from poll ends the read with the bytes gathered so far.
    if (::poll(&p, 1, kTimeoutMs) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t head = all.find("\r\n\r\n");
  if (all.compare(0, 5, "HTTP/") == 0 && head != std::string::npos) {
    // The status is the number after the first space, 200 for "HTTP/1.1 200 OK"; the body is every
    // byte after the blank line, including any read past the Content-Length.
    answer.status = std::atoi(all.c_str() + all.find(' ') + 1);
    answer.body = all.substr(head + 4);
  }
  return answer;
}

// The game's GET: request line and Host line only.
Answer Get(int port, const std::string& path, const std::string& from = "") {
  // An HTTP/1.0 request without a Connection header, so by that version's rules the connection
  // closes after the answer; Exchange still stops early when a Content-Length is met.
  return Exchange(
      port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
      from);
}

// Builds one 192 by 144 RGBA picture with a repeating byte ramp, saves it as a quality-75 JPEG in
// a fresh temporary folder and returns the file's bytes. The folder is removed afterwards, and a
// failed read yields an empty string.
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

// Save text with the name on its first line, then a layout path, a 0 line and 40 object lines of
// three numbers joined by "?". For i = 10 the line is "1001?200?310".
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
  // The delimiter line of each part; the Content-Type boundary is this without its first two
  // dashes, since multipart puts "--" in front of the boundary on each delimiter line.
  const std::string delimiter = "------------Q3wErTzUiOp0aSdFgHjK12";
  const std::string id = kPlayerId;
  std::string parts;
  // name and autor both carry the garden's name, and csum the fixed player id; the parts are
  // written in this order.
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &name}, {"autor", &name}, {"csum", &id}, {"save", &save}, {"thumb", &thumbText}};
  for (const auto& [field, value] : fields) {
    parts += delimiter + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n" +
             *value + "\r\n";
  }
  // The count takes in the header's blank line and leaves out the final "--".
  const std::size_t n = 2 + parts.size() + delimiter.size() + 2;
  // The head spells the length header "Content-length" in lower case and asks for Keep-Alive, so
  // Exchange reads this answer to its Content-Length rather than to a close.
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

// Owns one gallery server process: the constructor forks, execs the server binary and waits for it
// to answer; Stop signals and reaps it; the destructor sends SIGTERM unless Stop already ran.
class ServerProcess {
 public:
  ServerProcess(const std::string& dataDir, int port, std::vector<std::string> options = {})
      : port_(port) {
    pid_ = fork();
    if (pid_ == 0) {
      // Appends the child's stderr to a log file named after the data folder and kept beside it,
      // so a server restarted on the same folder adds to the same log.
      const int log = ::open((dataDir + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, 2);
      std::vector<std::string> args = {FLORAVIA_GALLERY_BIN, "--port", std::to_string(port),
                                       "--data", dataDir};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(FLORAVIA_GALLERY_BIN, argv.data());
      // Reached only when execv fails; Stop doesn't read the exit status, so such a failure shows
      // up as a server that never answers.
      _exit(127);
    }
    // Polls "/" every 20 ms for up to 10 s. Any HTTP answer, a 404 included, ends the wait,
    // because only status 0 keeps it going; after 10 s the constructor returns anyway and later
    // requests fail.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && Get(port_, "/").status == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() { Stop(SIGTERM); }
  pid_t Pid() const { return pid_; }
  // Sends the signal and waits for the exit, so port and data folder are free once it returns.
  // Setting pid_ to -1 makes every later call, the destructor's included, do nothing, as does a
  // failed fork.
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

// An upload the server answered with 200: name is the save's first line and save the exact bytes
// MissingUploads compares with the store's copy.
struct Sent {
  std::string name;
  std::string save;
};

// Shared by every client thread of a run. The vectors are guarded by mutex, and the latency lists
// hold only answers with status 200.
struct Tally {
  std::mutex mutex;
  std::vector<double> latencyMs;
  std::vector<double> uploadMs;  // the uploads among them
  std::vector<double> otherMs;   // and the rest
  std::vector<Sent> acknowledged;
  // Crowd resets it after each crowd with exchange(0); the killed run adds it to the answered
  // count to find the half-way point.
  std::atomic<int> failed{0};
};

// One client's turn of requests; stops early once `stop` is set.
void Client(int port, int seed, int requests, const std::string& thumbText, Tally& tally,
            const std::atomic<bool>& stop, const std::string& from) {
  // Seeded with the client's seed, so a client makes the same mix of requests on every run.
  std::mt19937 random(static_cast<unsigned>(seed));
  const char* sorts[] = {"date", "popularity", "rating"};
  for (int r = 0; r < requests && !stop; ++r) {
    // kind splits 100 ways: 0–39 a page list (40%), 40–69 a thumbnail (30%), 70–79 an upload
    // (10%), 80–89 a vote (10%) and 90–99 a ping (10%).
    const int kind = static_cast<int>(random() % 100);
    // Drawn on every request, used or not, so each request consumes the random sequence in the
    // same way.
    const int garden = 1 + static_cast<int>(random() % kSeedGardens);
    const auto start = Clock::now();
    Answer answer;
    std::string save;
    if (kind < 40) {
      // Page 1 to 4, one of the three sorts, and rated=1 three times in four, since random() % 4
      // is non-zero for three values out of four.
      answer = Get(port,
                   std::string(gallery::kListPath) + "?page=" + std::to_string(1 + random() % 4) +
                       "&sort=" + sorts[random() % 3] + "&rated=" + (random() % 4 ? "1" : "0") +
                       "&csum=0",
                   from);
    } else if (kind < 70) {
      answer = Get(port, gallery::kFilesPath + std::to_string(garden) + ".jpg", from);
    } else if (kind < 80) {
      // Seed and request number make every upload name unique across clients and crowds, e.g.
      // "Load 101-7", which MissingUploads relies on to find each one.
      const std::string name = "Load " + std::to_string(seed) + "-" + std::to_string(r);
      save = GardenText(name);
      answer = Exchange(port, UploadRequest(port, name, save, thumbText), from);
    } else if (kind < 90) {
      answer = Get(port,
                   std::string(gallery::kRatePath) + "?id=" + std::to_string(garden) +
                       "&vote=" + std::to_string(1 + random() % 5),
                   from);
    } else {
      answer = Get(port, std::string(gallery::kPingPath) + "?id=" + std::to_string(garden), from);
    }
    // Taken before the lock, so the time covers connect, send and read, but not the wait for other
    // threads' bookkeeping.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(tally.mutex);
    if (answer.status != 200) {
      ++tally.failed;
      continue;
    }
    tally.latencyMs.push_back(ms);
    (save.empty() ? tally.otherMs : tally.uploadMs).push_back(ms);
    // The save's text up to its first carriage return is the name, because GardenText puts the
    // name on the first line.
    if (!save.empty()) tally.acknowledged.push_back({save.substr(0, save.find('\r')), save});
  }
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// mkdtemp replaces the X's with a unique name and creates the folder; each benchmark removes it
// again at the end of its iteration.
std::string Scratch() {
  char dir[] = "/tmp/floravia-bench-XXXXXX";
  return mkdtemp(dir);
}

// Seeds the gallery so that pages and thumbnails have something to show.
bool Seed(int port, const std::string& thumbText) {
  for (int i = 1; i <= kSeedGardens; ++i) {
    const std::string name = "Seed " + std::to_string(i);
    if (Exchange(port, UploadRequest(port, name, GardenText(name), thumbText),
                 "127.0.3." + std::to_string(i))
            .status != 200) {
      return false;
    }
  }
  return true;
}

// Client c of a crowd, from its own address: crowds apart by their third
// number, so that each crowd's uploads count afresh.
std::string Address(int crowd, int c) {
  return "127.0." + std::to_string(crowd) + "." + std::to_string(2 + c);
}

// 50 game clients to the end of their requests; what they measured.
struct Figures {
  // reqPerS counts successful answers per second; p50 and p99 come from successful answers only.
  double reqPerS = 0, p50 = 0, p99 = 0, uploadP99 = 0;
  int failed = 0;
};

// Runs kClients threads of Client to the end and reports only this crowd's share of the shared
// tally. Latencies start at index before, and failures are those since the last reset. stop is
// never set here, so each client makes all its requests. Seeds crowd × 100 + c + 1 give crowd 0
// seeds 1–50 and crowd 1 seeds 101–150.
Figures Crowd(int port, int crowd, const std::string& thumbText, Tally& tally) {
  std::atomic<bool> stop{false};
  const std::size_t before = tally.latencyMs.size();
  const auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      Client(port, crowd * 100 + c + 1, kRequestsEach, thumbText, tally, stop, Address(crowd, c));
    });
  }
  for (auto& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Read after every thread has joined, so no thread is still writing to the tally.
  const std::vector<double> mine(tally.latencyMs.begin() + static_cast<std::ptrdiff_t>(before),
                                 tally.latencyMs.end());
  Figures f;
  // Elapsed wall time covers thread start to the last join; 4000 answers in 8 s give 500 requests
  // a second.
  f.reqPerS = static_cast<double>(mine.size()) / seconds;
  f.p50 = Percentile(mine, 0.50);
  f.p99 = Percentile(mine, 0.99);
  // Resetting here keeps one crowd's failures out of the next crowd's figures.
  f.failed = tally.failed.exchange(0);
  return f;
}

// 200 clients, each from its own address, that never finish: half send a
// head a byte a second, half a whole head and then an upload's body a byte
// a second. A connection the server closes is opened again at once.
class SlowClients {
 public:
  // One thread runs every slow client in turn; the destructor stops and joins it, so the
  // connections last exactly as long as the object's scope.
  SlowClients(int port, int count) : port_(port) {
    thread_ = std::thread([this, count] { Run(count); });
  }
  ~SlowClients() {
    stop_ = true;
    thread_.join();
  }
  int Reopened() const { return reopened_; }
  int Open() const { return open_; }

 private:
  // One slow client: its socket, its fixed source address, the bytes it trickles and how many of
  // them have gone.
  struct Slow {
    int fd = -1;
    std::string from;
    std::string bytes;
    std::size_t sent = 0;
  };
  // Replaces any earlier socket with a new one from the same address and rebuilds the head,
  // declaring a 300,000-byte upload body.
  void Connect(Slow& s, bool body) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = SocketFrom(s.from);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    s.bytes =
        std::string("POST ") + gallery::kUploadPath +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-length: 300000\r\n"
        "Content-Type: multipart/form-data; boundary=----------Q3wErTzUiOp0aSdFgHjK12\r\n\r\n";
    // A body client sends the whole head at once and starts its trickle at the head's end, so its
    // bytes feed the body. A head client starts at 0 and trickles the head itself.
    s.sent = body ? s.bytes.size() : 0;
    if (body) ::send(s.fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL);
    // The 300,000 filler bytes after the head last 300,000 seconds at a byte a second, far longer
    // than any run, so the trickle never runs out of bytes.
    s.bytes += std::string(300000, 'x');
  }
  void Run(int count) {
    std::vector<Slow> slow(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      slow[i].from = "127.0.2." + std::to_string(2 + i);
      Connect(slow[i], i % 2 == 1);
    }
    open_ = count;
    while (!stop_) {
      for (std::size_t i = 0; i < slow.size() && !stop_; ++i) {
        Slow& s = slow[i];
        char scratch[4096];
        pollfd p{s.fd, POLLIN, 0};
        // poll with a zero timeout never blocks. A readable socket whose recv returns 0 or an
        // error has been closed or reset; data that arrives, such as an error answer, is read and
        // dropped.
        const bool closed = ::poll(&p, 1, 0) > 0 && ::recv(s.fd, scratch, sizeof scratch, 0) <= 0;
        // A closed peer or a one-byte send that fails counts as a reopen, and the same client
        // starts again from its address in the same head-or-body role.
        if (closed || ::send(s.fd, s.bytes.data() + s.sent, 1, MSG_NOSIGNAL) != 1) {
          ++reopened_;
          Connect(s, i % 2 == 1);
          continue;
        }
        // Only a byte that went out advances the position; Connect resets it on a reopen.
        ++s.sent;
        // A byte a second from each, spread over the second.
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 / count));
      }
    }
    for (Slow& s : slow) ::close(s.fd);
  }

  int port_;
  // Atomic because the destructor sets it from the benchmark thread while Run reads it.
  std::atomic<bool> stop_{false};
  // Written by the slow clients' thread and read by Reopened from the benchmark thread while the
  // clients still run.
  std::atomic<int> reopened_{0};
  std::atomic<int> open_{0};
  std::thread thread_;
};

// Acknowledged uploads that the store, opened afresh, lacks or holds with
// other bytes; -1 when it can't be read.
int MissingUploads(const std::string& dataDir, const std::vector<Sent>& acknowledged,
                   std::int64_t& stored) {
  std::string error;
  // Opens the store straight from the data folder, without the server; both callers stop the
  // server first.
  auto store = gallery::SqliteStore::Open(dataDir, error);
  if (!store) return -1;
  // Left at -1 when Count has no value, which makes the callers' count checks fail.
  stored = store->Count().value_or(-1);
  std::map<std::string, std::int64_t> ids;
  gallery::PageQuery query;
  // Walks the pages from 1 until a list fails or comes back empty, mapping each name to its id; if
  // two rows share a name, the later page's id wins.
  for (query.page = 1;; ++query.page) {
    const auto page = store->List(query);
    if (!page || page->entries.empty()) break;
    for (const auto& e : page->entries) ids[e.name] = e.id;
  }
  int missing = 0;
  for (const Sent& s : acknowledged) {
    const auto id = ids.find(s.name);
    // Counted as missing when the name isn't listed or the stored save differs from the bytes
    // sent, byte for byte.
    if (id == ids.end() || store->ReadFile(id->second, gallery::GardenFile::kSave) != s.save) {
      ++missing;
    }
  }
  return missing;
}

// Each client sends eight uploads in a few seconds on average, a dozen at
// times: more than a player, so more than the server's usual limit.
const std::vector<std::string> kBusyUploaders = {"--uploads-per-minute", "30"};

void GalleryLoad(benchmark::State& state) {
  // One JPEG, base64-encoded once, serves as the thumbnail of every upload in the run.
  const std::string thumbText = base64_enc(Thumbnail(), 1);
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    ServerProcess server(data, port, kBusyUploaders);
    if (!Seed(port, thumbText)) {
      state.SkipWithError("the server took no seed garden");
      break;
    }
    Tally tally;
    // The quiet crowd runs first and alone, from addresses 127.0.0.x.
    const Figures quiet = Crowd(port, 0, thumbText, tally);
    Figures slowed;
    int reopened = 0;
    {
      SlowClients slow(port, 200);
      // The slow clients get 2 s to open their connections and start trickling before crowd 1
      // begins.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      slowed = Crowd(port, 1, thumbText, tally);
      reopened = slow.Reopened();
    }
    // Stopped before the store is opened, so MissingUploads reads the database after the server
    // has exited.
    server.Stop(SIGTERM);

    std::int64_t stored = 0;
    const int missing = MissingUploads(data, tally.acknowledged, stored);
    // Exact: the 30 seeds plus each acknowledged upload. An extra row fails the run as surely as a
    // lost one.
    const auto expected = static_cast<std::int64_t>(kSeedGardens + tally.acknowledged.size());
    state.counters["req_per_s"] = quiet.reqPerS;
    state.counters["p50_ms"] = quiet.p50;
    state.counters["p99_ms"] = quiet.p99;
    state.counters["slow_req_per_s"] = slowed.reqPerS;
    state.counters["slow_p50_ms"] = slowed.p50;
    state.counters["slow_p99_ms"] = slowed.p99;
    state.counters["slow_reopened"] = reopened;
    state.counters["upload_p99_ms"] = Percentile(tally.uploadMs, 0.99);
    state.counters["upload_p50_ms"] = Percentile(tally.uploadMs, 0.50);
    state.counters["other_p99_ms"] = Percentile(tally.otherMs, 0.99);
    state.counters["failed"] = quiet.failed + slowed.failed;
    state.counters["uploads"] = static_cast<double>(tally.acknowledged.size());
    state.counters["lost"] = missing;
    fs::remove_all(scratch);
    if (quiet.failed + slowed.failed > 0) state.SkipWithError("requests failed");
    if (missing != 0 || stored != expected) {
      state.SkipWithError("acknowledged uploads missing from the store");
    }
  }
}

// Runs one crowd, kills the server with SIGKILL once half the answers are in, restarts it on the
// same folder and port, and checks that it serves and that no acknowledged upload is gone.
void GalleryKilledMidLoad(benchmark::State& state) {
  const std::string thumbText = base64_enc(Thumbnail(), 1);
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    auto server = std::make_unique<ServerProcess>(data, port, kBusyUploaders);
    if (!Seed(port, thumbText)) {
      state.SkipWithError("the server took no seed garden");
      break;
    }
    Tally tally;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back(
          [&, c] { Client(port, 1000 + c, kRequestsEach, thumbText, tally, stop, Address(0, c)); });
    }
    // Half-way through, by the count of answers, the server dies at once.
    while (true) {
      {
        std::lock_guard<std::mutex> lock(tally.mutex);
        // 50 × 80 / 2 = 2000 answers, successes and failures alike, checked every millisecond
        // under the tally's lock.
        if (tally.latencyMs.size() + tally.failed >= kClients * kRequestsEach / 2) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Killed before stop is set, so requests in flight at that moment fail and count as failures;
    // only acknowledged uploads are checked afterwards.
    server->Stop(SIGKILL);
    stop = true;
    for (auto& t : clients) t.join();

    // The server comes back on the same folder and serves again.
    server = std::make_unique<ServerProcess>(data, port, kBusyUploaders);
    // A page list from the restarted server; the server is stopped again before the store is read.
    const bool serves =
        Get(port, std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0").status ==
        200;
    server->Stop(SIGTERM);
    std::int64_t stored = 0;
    // Only a lower bound on stored is checked, because an upload the server stored may never have
    // had its answer arrive before the kill.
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

// A gallery of n gardens written straight into the database the server
// made, with pings and votes at random: rows only (a list opens no file),
// or withFiles the gardens' files too, some 34 KB a garden (510 MB for
// 15,000), and 300,000 voters' entries.
bool FillGallery(const std::string& data, int port, int n, bool withFiles = false) {
  { ServerProcess maker(data, port); }
  // The scoped server above has already started and stopped, so the database it created exists.
  // All rows go into one transaction, so the 15,000 inserts commit once.
  sqlite3* db = nullptr;
  if (sqlite3_open((data + "/gallery.db").c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO gardens (name, author, owner, uploaded, file_key, pings, votes,"
                     " vote_sum, rating) VALUES (?, 'Ann', ?, 1700000000, ?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  // Different seeds for the two kinds of gallery; within a kind, every fill draws the same
  // numbers.
  std::mt19937 random(withFiles ? 11 : 7);
  const std::string thumb = withFiles ? Thumbnail() : std::string();
  std::string objects;
  // Object lines such as "1000?0?200" repeated until they reach at least 30,000 bytes, the same
  // for every garden.
  for (int i = 0; withFiles && objects.size() < 30000; ++i) {
    objects += std::to_string(1000 + i % 9) + "?" + std::to_string(i % 800) + "?" +
               std::to_string(200 + i % 300) + "\r\n";
  }
  bool ok = insert != nullptr;
  for (int i = 0; i < n && ok; ++i) {
    const std::string name = "Garden " + std::to_string(i);
    std::string owner = kPlayerId;
    // Without files the key is the decimal number 1000000 + i, unique per garden.
    std::string key = std::to_string(1000000 + i);
    if (withFiles) {
      char hex[33];
      // 32 hex digits: three random words and i, the last word keeping keys distinct. The save and
      // the JPEG are then written under that key in the gardens folder.
      std::snprintf(hex, sizeof hex, "%08x%08x%08x%08x", static_cast<unsigned>(random()),
                    static_cast<unsigned>(random()), static_cast<unsigned>(random()),
                    static_cast<unsigned>(i));
      key = hex;
      ok = plat::WriteWholeFile(data + "/gardens/" + key + ".sav",
                                name + "\r\ngfx/backgrounds/plaza\r\n0\r\n" + objects) &&
           plat::WriteWholeFile(data + "/gardens/" + key + ".jpg", thumb);
    } else {
      // The fixed id cut to 45 characters with i % 500 appended gives 500 distinct owners.
      owner = owner.substr(0, 45) + std::to_string(i % 500);
    }
    // random() % 3 == 0 leaves about a third of the gardens without votes; the rest get 1 to 20.
    const int votes = random() % 3 == 0 ? 0 : 1 + static_cast<int>(random() % 20);
    // One factor of 1 to 5 times the vote count: 4 votes with factor 3 give a sum of 12 and a
    // rating of 3.0, so every rating is a whole number.
    const int sum = votes * (1 + static_cast<int>(random() % 5));
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, owner.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, static_cast<int>(random() % 1000));
    sqlite3_bind_int(insert, 5, votes);
    sqlite3_bind_int(insert, 6, sum);
    sqlite3_bind_double(insert, 7, votes ? static_cast<double>(sum) / votes : 0.0);
    // A failed file write leaves ok false, which skips the insert and ends the loop.
    ok = ok && sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (withFiles) {
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO voters (garden, tag) VALUES (?, ?)", -1, &insert,
                       nullptr);
    // 300,000 voter entries on gardens 1 to n; OR IGNORE drops any pair already present instead of
    // failing.
    for (int i = 0; i < 300000 && ok; ++i) {
      sqlite3_bind_int(insert, 1, 1 + static_cast<int>(random() % n));
      // << binds tighter than ^: the first 32-bit word is shifted left by 31 and XORed with the
      // second, giving tags up to 63 bits.
      sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(random()) << 31 ^ random());
      ok = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  // COMMIT only when every step succeeded; otherwise closing the connection leaves the transaction
  // uncommitted, and SQLite rolls it back.
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Size of the filled galleries and the upper end of the random ids the flooding requests ask for.
constexpr int kBigGallery = 15000;

// Clients asking for one kind of request over and over for a while: how
// many answers a second, and how fast.
Figures Hammer(int port, double seconds, const std::function<std::string(std::mt19937&)>& path) {
  std::mutex mutex;
  std::vector<double> latency;
  std::atomic<int> failed{0};
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      std::mt19937 random(static_cast<unsigned>(c));
      while (Clock::now() < until) {
        const auto start = Clock::now();
        const Answer answer = Get(port, path(random), Address(4, c));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard<std::mutex> lock(mutex);
        if (answer.status == 200) {
          latency.push_back(ms);
        } else {
          ++failed;
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  Figures f;
  // Divided by the planned seconds, not the measured time; requests started before the deadline
  // finish and still count.
  f.reqPerS = static_cast<double>(latency.size()) / seconds;
  f.p50 = Percentile(latency, 0.50);
  f.p99 = Percentile(latency, 0.99);
  f.failed = failed;
  return f;
}

void GalleryLists(benchmark::State& state) {
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    if (!FillGallery(data, port, kBigGallery)) {
      state.SkipWithError("the gallery could not be filled");
      break;
    }
    ServerProcess server(data, port);
    // The five list kinds, each hammered for 3 s in turn on the same server; only the rate and
    // median are recorded.
    const std::pair<const char*, const char*> kinds[] = {
        {"unrated_popular", "&sort=popularity&rated=0&csum=0"},
        {"unrated_best", "&sort=rating&rated=0&csum=0"},
        {"popular", "&sort=popularity&rated=1&csum=0"},
        {"best", "&sort=rating&rated=1&csum=0"},
        {"newest", "&sort=date&rated=1&csum=0"}};
    int failed = 0;
    for (const auto& [name, query] : kinds) {
      // Pages 1 to 5 of each kind, chosen at random per request.
      const Figures f = Hammer(port, 3.0, [query = query](std::mt19937& random) {
        return std::string(gallery::kListPath) + "?page=" + std::to_string(1 + random() % 5) +
               query;
      });
      state.counters[std::string(name) + "_req_per_s"] = f.reqPerS;
      state.counters[std::string(name) + "_p50_ms"] = f.p50;
      failed += f.failed;
    }
    server.Stop(SIGTERM);
    fs::remove_all(scratch);
    if (failed > 0) state.SkipWithError("requests failed");
  }
}

// Pings and votes as fast as 50 clients send them, with page lists between:
// how big the write-ahead log grows, and what is left of it after.
void GalleryLogUnderCounts(benchmark::State& state) {
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    if (!FillGallery(data, port, kBigGallery)) {
      state.SkipWithError("the gallery could not be filled");
      break;
    }
    // The server runs with a counts-per-minute option of 0 on the filled gallery, and the flood
    // below goes against it.
    ServerProcess server(data, port, {"--counts-per-minute", "0"});
    // SQLite in write-ahead mode keeps its log beside the database under the database's name plus
    // "-wal".
    const std::string log = data + "/gallery.db-wal";
    auto logBytes = [&] {
      std::error_code error;
      const auto size = fs::file_size(log, error);
      return error ? 0.0 : static_cast<double>(size);
    };
    std::atomic<bool> flooding{true};
    double most = 0;
    // Samples the log's size every 20 ms while the flood lasts and keeps the largest; a missing
    // log reads as 0.
    std::thread sampler([&] {
      while (flooding) {
        most = std::max(most, logBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    // kind 0 (one in ten) asks for a page list; odd kinds (five in ten) ping, and even non-zero
    // kinds (four in ten) vote 4 on a random garden.
    const Figures f = Hammer(port, 15.0, [](std::mt19937& random) {
      const std::string id = std::to_string(1 + random() % kBigGallery);
      const int kind = static_cast<int>(random() % 10);
      if (kind == 0) {
        return std::string(gallery::kListPath) + "?page=1&sort=popularity&rated=0&csum=0";
      }
      return kind % 2 ? std::string(gallery::kPingPath) + "?id=" + id
                      : std::string(gallery::kRatePath) + "?id=" + id + "&vote=4";
    });
    flooding = false;
    sampler.join();
    // The after figure is taken 3 s after the flood stops, showing what the log holds once the
    // traffic is gone.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    state.counters["req_per_s"] = f.reqPerS;
    state.counters["p99_ms"] = f.p99;
    state.counters["wal_max_mib"] = most / (1 << 20);
    state.counters["wal_after_mib"] = logBytes() / (1 << 20);
    state.counters["db_mib"] = static_cast<double>(fs::file_size(data + "/gallery.db")) / (1 << 20);
    server.Stop(SIGTERM);
    fs::remove_all(scratch);
    if (f.failed > 0) state.SkipWithError("requests failed");
  }
}

// The server program's backup run to its end: its status and all it said.
int RunBackup(const std::string& data, const std::string& dest, std::string& said) {
  // Runs the server binary's backup mode through a shell, with stderr merged into the pipe so that
  // said holds all its output.
  FILE* pipe = ::popen(
      (std::string(FLORAVIA_GALLERY_BIN) + " --data " + data + " --backup " + dest + " 2>&1")
          .c_str(),
      "r");
  if (!pipe) return -1;
  char buffer[1024];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) said.append(buffer, n);
  const int status = ::pclose(pipe);
  // The program's exit code, or -1 when it ended by a signal or the pipe couldn't be opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a backup is whole: its database passes the integrity check,
// holds every garden named, and each garden it holds has its two files
// as the gallery has them; a server started on it serves a page and a file.
bool WholeBackup(const std::string& data, const std::string& dest,
                 const std::vector<std::string>& names, int port) {
  // Reads the backup's database on its own: the integrity check's rows and every garden's name and
  // file key.
  sqlite3* db = nullptr;
  if (sqlite3_open((dest + "/gallery.db").c_str(), &db) != SQLITE_OK) return false;
  std::string verdict;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  std::map<std::string, std::string> keys;
  sqlite3_prepare_v2(db, "SELECT name, file_key FROM gardens", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    keys[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // The check must report exactly one row, "ok"; any listed problem makes the verdict longer and
  // fails the backup.
  if (verdict != "ok") return false;
  for (const std::string& name : names) {
    if (!keys.count(name)) return false;
  }
  std::size_t files = 0;
  for (const auto& [name, key] : keys) {
    for (const char* ext : {".sav", ".jpg"}) {
      std::error_code error;
      const auto size = fs::file_size(dest + "/gardens/" + key + ext, error);
      // Each .sav and .jpg must exist in the backup with the same size as in the gallery; sizes
      // are compared, not contents.
      if (error || size != fs::file_size(data + "/gardens/" + key + ext, error) || error) {
        return false;
      }
      ++files;
    }
  }
  const auto there = std::distance(fs::directory_iterator(dest + "/gardens"), {});
  // The backup's gardens folder must hold exactly the files the checks above counted, none extra.
  if (there != static_cast<std::ptrdiff_t>(files)) return false;
  // A server started on the backup folder must answer a page list and garden 1's save file.
  ServerProcess server(dest, port);
  return Get(port, std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0").status ==
             200 &&
         Get(port, std::string(gallery::kFilesPath) + "1.sav").status == 200;
}

// Six backups of a gallery of 15,000 gardens (510 MB of files) taken with
// the program while some 1,200 pings and votes a second and a few uploads
// flood the server: how long each takes, whether each is whole, and how
// the counts' answers fare while one runs.
void GalleryBackupUnderFlood(benchmark::State& state) {
  // Fills a 15,000-garden gallery with files, floods its server with counts and uploads, takes six
  // backups three seconds apart and checks each for wholeness once the flood has ended.
  const std::string thumbText = base64_enc(Thumbnail(), 1);
  for (auto _ : state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/gallery";
    const int port = FreePort();
    if (!FillGallery(data, port, kBigGallery, /*withFiles=*/true)) {
      state.SkipWithError("the gallery could not be filled");
      break;
    }
    ::sync();  // the filling's writes are not the backup's
    // Both the counts and the uploads option are set to 0 for this server.
    ServerProcess server(data, port, {"--counts-per-minute", "0", "--uploads-per-minute", "0"});
    std::atomic<bool> stop{false};
    std::atomic<bool> backingUp{false};
    std::mutex mutex;
    std::vector<double> during, outside;
    std::vector<std::string> acknowledged;
    std::atomic<int> failed{0};
    std::vector<std::thread> flood;
    const auto floodStart = Clock::now();
    // 24 clients, each a count every 20 ms.
    for (int c = 0; c < 24; ++c) {
      // Each of the 24 threads sends one request every 20 ms, 50 a second, so 1,200 a second
      // together.
      flood.emplace_back([&, c] {
        std::mt19937 random(static_cast<unsigned>(c));
        auto next = Clock::now();
        for (int i = 0; !stop; ++i) {
          next += std::chrono::milliseconds(20);
          // sleep_until on a fixed schedule: a slow answer delays the next request but not the
          // ones after it, so the rate catches up.
          std::this_thread::sleep_until(next);
          const std::string id = std::to_string(1 + random() % kBigGallery);
          // Even requests vote 1 to 5 and odd ones ping, on a random garden.
          const std::string path = i % 2 ? std::string(gallery::kPingPath) + "?id=" + id
                                         : std::string(gallery::kRatePath) + "?id=" + id +
                                               "&vote=" + std::to_string(1 + random() % 5);
          // Read before and after the request: an answer counts as during a backup if one was
          // running at either moment.
          const bool overlapping = backingUp;
          const auto start = Clock::now();
          // Crowds 5 to 8 with a client number up to 249, so source addresses run to 127.0.x.251
          // and spread the counts over up to 1,000 addresses.
          const Answer answer =
              Get(port, path, Address(5 + c % 4, static_cast<int>(random() % 250)));
          const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          std::lock_guard<std::mutex> lock(mutex);
          // A failed count is still timed and recorded among the latencies.
          if (answer.status != 200) ++failed;
          (overlapping || backingUp ? during : outside).push_back(ms);
        }
      });
    }
    // Two uploaders, a garden every 400 ms each.
    for (int c = 0; c < 2; ++c) {
      flood.emplace_back([&, c] {
        for (int i = 0; !stop; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          const std::string name = "Flood " + std::to_string(c) + "-" + std::to_string(i);
          if (Exchange(port, UploadRequest(port, name, GardenText(name), thumbText), Address(9, c))
                  .status != 200) {
            ++failed;
            continue;
          }
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(name);
        }
      });
    }
    // One backup: its folder, the names acknowledged before it began, its exit code, its output
    // and its duration.
    struct Taken {
      std::string dest;
      std::vector<std::string> before;
      int status = -1;
      std::string said;
      double seconds = 0;
    };
    // Six backups, each 3 s after the previous one has finished.
    std::vector<Taken> taken(6);
    for (std::size_t b = 0; b < taken.size(); ++b) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      Taken& backup = taken[b];
      backup.dest = scratch + "/backup" + std::to_string(b);
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Only uploads acknowledged before the backup starts must be in it; those acknowledged
        // while it runs may or may not be.
        backup.before = acknowledged;
      }
      // Cleared once the backup program has exited, which marks the window used to split the
      // latencies.
      backingUp = true;
      const auto start = Clock::now();
      backup.status = RunBackup(data, backup.dest, backup.said);
      backup.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      backingUp = false;
    }
    stop = true;
    for (auto& t : flood) t.join();
    // Measured over the whole flood, backups included, for the counts-per-second figure.
    const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
    server.Stop(SIGTERM);

    int whole = 0;
    double most = 0, sum = 0;
    for (Taken& backup : taken) {
      // The 15,000 filled gardens join the names each backup must hold.
      for (int i = 0; i < kBigGallery; ++i) backup.before.push_back("Garden " + std::to_string(i));
      // A fresh port for each check's server; a backup that failed or isn't whole prints its
      // output.
      if (backup.status == 0 && WholeBackup(data, backup.dest, backup.before, FreePort())) {
        ++whole;
      } else {
        std::fprintf(stderr, "not whole: %s\n", backup.said.c_str());
      }
      most = std::max(most, backup.seconds);
      sum += backup.seconds;
    }
    // The last backup's output is printed even when it succeeded.
    std::fprintf(stderr, "%s", taken.back().said.c_str());
    state.counters["whole"] = whole;
    state.counters["backup_max_s"] = most;
    state.counters["backup_mean_s"] = sum / static_cast<double>(taken.size());
    state.counters["db_mib"] = static_cast<double>(fs::file_size(data + "/gallery.db")) / (1 << 20);
    state.counters["uploads"] = static_cast<double>(acknowledged.size());
    state.counters["counts_during"] = static_cast<double>(during.size());
    state.counters["count_p99_ms_during"] = Percentile(during, 0.99);
    // Percentile at 1.0 returns the largest latency.
    state.counters["count_max_ms_during"] = Percentile(during, 1.0);
    state.counters["count_p99_ms_outside"] = Percentile(outside, 0.99);
    state.counters["count_max_ms_outside"] = Percentile(outside, 1.0);
    // Counts from both windows over the flood's whole measured duration.
    state.counters["counts_per_s"] =
        static_cast<double>(during.size() + outside.size()) / floodSeconds;
    state.counters["failed"] = failed.load();
    fs::remove_all(scratch);
    if (failed > 0) state.SkipWithError("requests failed");
    if (whole != static_cast<int>(taken.size())) state.SkipWithError("a backup is not whole");
  }
}

// A single iteration timed in wall-clock milliseconds, since the work runs in other threads and
// processes that the main thread's CPU time would miss.
BENCHMARK(GalleryLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryKilledMidLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryLists)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryLogUnderCounts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GalleryBackupUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Google Benchmark's main runs the five benchmarks registered above and prints their counters.
BENCHMARK_MAIN();
