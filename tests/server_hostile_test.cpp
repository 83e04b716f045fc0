// The gallery server against clients that are slow, greedy, broken or out
// to read what they shouldn't.
#include <netdb.h>
#include <sched.h>
#include <sqlite3.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

#include "server_fixture.h"

namespace {

using namespace servertest;
using Clock = std::chrono::steady_clock;

std::string Body(const std::string& answer) {
  const std::size_t head = answer.find("\r\n\r\n");
  return head == std::string::npos ? std::string() : answer.substr(head + 4);
}

// Everything until the server closes, or nothing more comes for timeoutMs.
std::string ReadToClose(int fd, int timeoutMs, bool* closed = nullptr) {
  std::string all;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    all.append(buf, static_cast<std::size_t>(n));
  }
  return all;
}

struct ServerHostileTest : ServerFixture {
  void AddGardenDirectly() {
    ASSERT_TRUE(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}));
  }
};

// This process's resident memory.
long ResidentKiB() {
  const std::string status = plat::ReadWholeFile("/proc/self/status").value_or("");
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

TEST_F(ServerHostileTest, NoPathLeadsOutOfTheGardens) {
  Start();
  ASSERT_EQ(Send(Upload()), 200);
  std::string key;  // the thumbnail's name on disk
  for (const auto& f : std::filesystem::directory_iterator(dataDir + "/gardens")) {
    if (f.path().extension() == ".jpg") key = f.path().stem();
  }
  ASSERT_FALSE(key.empty());
  const std::string files = gallery::kFilesPath;
  const std::vector<std::string> paths = {files + "../../gallery.db",
                                          files + "..%2F..%2Fgallery.db",
                                          files + "%2e%2e/gallery.db",
                                          files + "1.jpg/../../../gallery.db",
                                          files + "1.db",
                                          files + "1.sav%00.jpg",
                                          files + "-1.jpg",
                                          files + "01.jpg/",
                                          files + key + ".jpg",
                                          std::string("/gallery.db"),
                                          "/gardens/" + key + ".jpg",
                                          std::string("/community/floravia/../../gallery.db"),
                                          std::string("/../../../../etc/passwd")};
  for (const std::string& path : paths) {
    const std::string answer =
        Exchange(Port(), "GET " + path + " HTTP/1.0\r\nHost: gallery.test\r\n\r\n");
    const int status = StatusOf(answer);
    EXPECT_TRUE(status == 404 || status == 400) << path << ": " << StatusLine(answer);
    EXPECT_EQ(Body(answer).find("SQLite format"), std::string::npos) << path;
    EXPECT_EQ(Body(answer).find("JFIF"), std::string::npos) << path;
  }
  // The way in that is meant.
  EXPECT_EQ(Get(files + "1.jpg").body, Thumbnail());
}

TEST_F(ServerHostileTest, AnHttp10ClientGetsItsAnswerAndTheClose) {
  Start();
  ASSERT_EQ(Send(Upload()), 200);
  // The game reads every answer to the close of the connection.
  for (const std::string& request :
       {std::string("GET ") + gallery::kListPath + "?page=1&sort=date&rated=1&csum=0 HTTP/1.0\r\n" +
            "Host: gallery.test\r\n\r\n",
        std::string("GET ") + gallery::kFilesPath + "1.sav HTTP/1.0\r\n\r\n"}) {
    const int fd = Connect(Port());
    ASSERT_TRUE(SendAll(fd, request));
    bool closed = false;
    const std::string answer = ReadToClose(fd, 3000, &closed);
    ::close(fd);
    EXPECT_TRUE(closed) << request;
    EXPECT_EQ(StatusOf(answer), 200) << request;
  }
}

TEST_F(ServerHostileTest, SlowClientsCostASocketAndOthersAreServed) {
  // 200 clients, each from its own address, send a header byte every 50 ms
  // for ever; one more falls silent half-way through its request line.
  config.limits.silenceSeconds = 1;
  Start();
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i);
    const int fd = Connect(Port(), from.c_str());
    ASSERT_GE(fd, 0) << from;
    SendAll(fd, "GET / HTTP/1.1\r\nX-Slow: ");
    slow.push_back(fd);
  }
  const int silent = Connect(Port());
  ASSERT_GE(silent, 0);
  SendAll(silent, "GET /community/flora");
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    while (!stop) {
      for (int fd : slow) ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  for (int i = 0; i < 20; ++i) {
    const plat::HttpResponse page =
        Get(std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0");
    EXPECT_TRUE(page.ok) << i;
    EXPECT_EQ(page.body, "0\n") << i;
  }
  EXPECT_EQ(Send(Upload()), 200);
  bool closed = false;
  ReadToClose(silent, 5000, &closed);
  EXPECT_TRUE(closed);
  stop = true;
  trickler.join();
  for (int fd : slow) ::close(fd);
  ::close(silent);
}

// A connection from a numeric address to another, IPv4 or IPv6; -1 when
// it can't be made.
int ConnectBetween(const std::string& from, const std::string& to, int port) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* source = nullptr;
  addrinfo* target = nullptr;
  int fd = -1;
  if (::getaddrinfo(from.c_str(), "0", &hints, &source) == 0 &&
      ::getaddrinfo(to.c_str(), std::to_string(port).c_str(), &hints, &target) == 0) {
    fd = ::socket(target->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, source->ai_addr, source->ai_addrlen) != 0 ||
        ::connect(fd, target->ai_addr, target->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (source) ::freeaddrinfo(source);
  if (target) ::freeaddrinfo(target);
  return fd;
}

// One client may hold four connections: four held from the first of its
// addresses, each answered once so that the server has taken them all,
// and a fifth from its last address is closed unanswered; another client
// is served.
void ExpectFourConnectionsAtMost(ServerFixture& test, const std::vector<std::string>& client,
                                 const std::string& other) {
  test.config.limits.connectionsPerAddress = 4;
  test.Start();
  const std::string list = std::string("GET ") + gallery::kListPath +
                           "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n\r\n";
  std::vector<int> held;
  for (int i = 0; i < 5; ++i) {
    held.push_back(ConnectBetween(client.at(i), test.config.bind, test.Port()));
    ASSERT_GE(held.back(), 0) << client.at(i);
    SendAll(held.back(), list);
    if (i < 4) {
      ASSERT_EQ(StatusOf(ReadAnswer(held.back())), 200) << client.at(i);
    }
  }
  bool closed = false;
  EXPECT_EQ(ReadToClose(held.back(), 3000, &closed), "") << client.back();
  EXPECT_TRUE(closed) << client.back();
  const int fd = ConnectBetween(other, test.config.bind, test.Port());
  SendAll(fd, list);
  EXPECT_EQ(StatusOf(ReadAnswer(fd, 3000)), 200) << other;
  ::close(fd);
  for (int held_fd : held) ::close(held_fd);
  test.Stop();
}

TEST_F(ServerHostileTest, OneAddressCantTakeEveryConnection) {
  ExpectFourConnectionsAtMost(*this, std::vector<std::string>(5, "127.0.0.2"), "127.0.0.3");
}

// An IPv6 client has a whole /64 of addresses: spread over them, its
// connections still count as one address's.
TEST_F(ServerHostileTest, OneIpv6NetworkCantTakeEveryConnection) {
  // This thread's own network (the server's threads, started from it,
  // share it), its loopback with addresses in two /64s: root, and a system
  // that lets it, only.
  bool ownNetwork = false;
  std::thread([&] {
    ownNetwork = geteuid() == 0 && ::unshare(CLONE_NEWNET) == 0 &&
                 std::system(
                     "ip link set lo up && for a in 1::2 1::3 1::4 1::5 1::6 2::2; do "
                     "ip -6 addr add 2001:db8:$a/64 dev lo nodad || exit 1; "
                     "done 2>/dev/null") == 0;
    if (!ownNetwork) return;
    config.bind = "::1";
    ExpectFourConnectionsAtMost(
        *this,
        {"2001:db8:1::2", "2001:db8:1::3", "2001:db8:1::4", "2001:db8:1::5", "2001:db8:1::6"},
        "2001:db8:2::2");
  }).join();
  if (!ownNetwork) GTEST_SKIP() << "no network of the test's own (needs root, unshare and ip)";
}

TEST_F(ServerHostileTest, AnUploadKeepsItsConnectionWhileItsBytesMove) {
  // No cap on the whole exchange: a body may take as long as it keeps to
  // the floor, and loses its connection once it falls below.
  config.limits.silenceSeconds = 2;
  config.limits.bodyGraceSeconds = 1;
  config.limits.bodyBytesPerSecond = 2000;
  Start();
  Upload big;
  big.save = GardenFile("Rose corner", "gfx/backgrounds/park", "1",
                        std::vector<std::string>(2000, "5?300?400"));
  const std::string bytes = UploadBytes(big);
  const std::size_t body = bytes.find("\r\n\r\n") + 4;
  ASSERT_GT(bytes.size() - body, 24000u);
  struct Case {
    const char* what;
    std::size_t piece;  // bytes every 100 ms
    bool stored;
  };
  for (const Case& c :
       {Case{"8000 bytes a second, for 3 s", 800, true}, Case{"200 bytes a second", 20, false}}) {
    const int fd = Connect(Port());
    SendAll(fd, bytes.substr(0, body));
    bool cut = false;
    for (std::size_t at = body; at < bytes.size() && !cut; at += c.piece) {
      cut = !SendAll(fd, bytes.substr(at, c.piece));
      // Closed, or answered, before the body is all there.
      pollfd p{fd, POLLIN, 0};
      cut = cut || (at + c.piece < bytes.size() && ::poll(&p, 1, 100) > 0);
    }
    bool closed = false;
    const std::string answer = ReadToClose(fd, 3000, &closed);
    ::close(fd);
    EXPECT_EQ(StatusOf(answer), c.stored ? 200 : 0) << c.what;
    EXPECT_EQ(cut, !c.stored) << c.what;
  }
  EXPECT_EQ(Gardens(), 1);
}

TEST_F(ServerHostileTest, OneAddressCantFloodUploadsOrCounts) {
  config.limits.uploadsPerMinute = 3;
  config.limits.countsPerMinute = 5;
  config.trustedProxy = "127.0.0.1";
  Start();
  auto named = [](int i) {
    Upload u;
    u.name = "Garden " + std::to_string(i);
    u.save = GardenFile(u.name);
    return u;
  };
  auto forwarded = [](const Upload& u, const std::string& chain) {
    std::string bytes = UploadBytes(u);
    bytes.insert(bytes.find("\r\n") + 2, "X-Forwarded-For: " + chain + "\r\n");
    return bytes;
  };
  int n = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Send(named(++n), "127.0.0.2"), 200) << i;
  EXPECT_EQ(Send(named(++n), "127.0.0.2"), 429);
  EXPECT_EQ(Send(named(++n), "127.0.0.3"), 200);
  // Behind the proxy the address it adds last is the client's, whatever
  // the client wrote before it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(StatusOf(Exchange(Port(), forwarded(named(++n), "10.1.1.1, 198.51.100.7"))), 200);
  }
  EXPECT_EQ(StatusOf(Exchange(Port(), forwarded(named(++n), "198.51.100.7"))), 429);
  EXPECT_EQ(StatusOf(Exchange(Port(), forwarded(named(++n), "198.51.100.7, 198.51.100.8"))), 200);
  // From anyone else the line is not believed.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(StatusOf(Exchange(Port(), forwarded(named(++n), "198.51.100.9"), 5000, "127.0.0.3")),
              200);
  }
  EXPECT_EQ(StatusOf(Exchange(Port(), forwarded(named(++n), "198.51.100.9"), 5000, "127.0.0.3")),
            429);
  EXPECT_EQ(Gardens(), 10);

  // Votes and pings, each on a garden of its own, go on counting, five a
  // minute from one address.
  for (const char* path : {gallery::kRatePath, gallery::kPingPath}) {
    std::vector<int> statuses;
    for (int id = 1; id <= 7; ++id) {
      statuses.push_back(StatusOf(Exchange(
          Port(),
          std::string("GET ") + path + "?id=" + std::to_string(id) + "&vote=5 HTTP/1.0\r\n\r\n",
          5000, "127.0.0.4")));
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429, 429})) << path;
  }
  // A client's vote counts once per garden, by the address the limits go
  // by: behind the proxy the forwarded one, an IPv6 client by its /64.
  for (const char* client :
       {"198.51.100.20", "198.51.100.20", "198.51.100.21", "2001:db8:1::1", "2001:db8:1::2"}) {
    EXPECT_EQ(StatusOf(Exchange(Port(), std::string("GET ") + gallery::kRatePath +
                                            "?id=10&vote=5 HTTP/1.0\r\nX-Forwarded-For: " + client +
                                            "\r\n\r\n")),
              200)
        << client;
  }
  std::vector<std::int64_t> votes(11), pings(11);
  for (int page = 1; page <= 2; ++page) {
    gallery::PageQuery query;
    query.page = page;
    const auto listed = store->List(query);
    ASSERT_TRUE(listed);
    for (const auto& e : listed->entries) votes.at(e.id) = e.votes, pings.at(e.id) = e.pings;
  }
  EXPECT_EQ(votes, (std::vector<std::int64_t>{0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 3}));
  EXPECT_EQ(pings, (std::vector<std::int64_t>{0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

// Behind a proxy that sends no X-Forwarded-For (one set up with X-Real-IP
// only, say) every client counts as the proxy: the log says so, naming the
// line, and not once for every request.
TEST_F(ServerHostileTest, AProxyWithoutForwardedForIsNamedInTheLog) {
  config.trustedProxy = "127.0.0.1";
  Start();
  // The process's log allows a line a second: earlier tests in this
  // process may have used up the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::string ping =
      std::string("GET ") + gallery::kPingPath + "?id=1 HTTP/1.1\r\nHost: g\r\n";
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) {
    const std::string realIp = "X-Real-IP: 198.51.100." + std::to_string(i) + "\r\n";
    EXPECT_EQ(StatusOf(Exchange(Port(), ping + realIp + "\r\n")), 404) << i;
  }
  EXPECT_EQ(StatusOf(Exchange(Port(), ping + "X-Forwarded-For: 198.51.100.9\r\n\r\n")), 404);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::size_t at = log.find("trusted proxy 127.0.0.1 without an X-Forwarded-For line");
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("X-Forwarded-For", at + 60), std::string::npos) << log;
}

TEST_F(ServerHostileTest, CompressedBodiesAreRefusedUnread) {
  Start();
  // 256 MiB of zeros in a quarter of a megabyte.
  std::string bomb;
  {
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    for (int mib = 0; mib < 256; ++mib) {
      z.next_in = zeros.data();
      z.avail_in = static_cast<uInt>(zeros.size());
      const int flush = mib == 255 ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        bomb.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
  }
  ASSERT_LT(bomb.size(), 512u * 1024);
  const long before = ResidentKiB();
  for (const std::string& line :
       {std::string("POST ") + gallery::kUploadPath, std::string("POST /nothing/here"),
        std::string("GET ") + gallery::kListPath + "?page=1&sort=date&rated=1&csum=0"}) {
    for (const char* encoding : {"gzip", "br", "deflate"}) {
      const int fd = Connect(Port());
      SendAll(fd, line + " HTTP/1.1\r\nHost: g\r\nContent-Encoding: " + encoding +
                      "\r\nContent-Type: multipart/form-data; boundary=xyz\r\n"
                      "Content-Length: " +
                      std::to_string(bomb.size()) + "\r\n\r\n");
      SendAll(fd, bomb);
      bool closed = false;
      const std::string answer = ReadToClose(fd, 3000, &closed);
      ::close(fd);
      EXPECT_EQ(StatusOf(answer), 415) << line << " " << encoding;
      EXPECT_TRUE(closed) << line << " " << encoding;
    }
  }
  EXPECT_LT(ResidentKiB() - before, 32 * 1024);
  EXPECT_EQ(Send(Upload()), 200);
}

TEST_F(ServerHostileTest, OneRequestIsOneAnswer) {
  Start();
  AddGardenDirectly();
  const std::string vote =
      std::string("GET ") + gallery::kRatePath + "?id=1&vote=5 HTTP/1.1\r\nHost: g\r\n\r\n";
  const std::string list = std::string("GET ") + gallery::kListPath +
                           "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n";
  const std::string listLf = std::string("GET ") + gallery::kListPath +
                             "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\nHost: g\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The game's upload, its length stated twice: first its own, then one
  // that takes in the vote behind it.
  std::string twice = UploadBytes(Upload());
  const std::size_t length = twice.find("Content-length: ");
  const std::size_t body = twice.find("\r\n\r\n") + 4;
  twice.insert(twice.find("\r\n", length) + 2,
               "Content-Length: " + std::to_string(twice.size() - body + vote.size()) + "\r\n");
  twice += vote;
  // A proxy in front that reads these lines otherwise than the engine (which
  // took each of them, a name with a blank at its end, a folded line joined
  // onto the name, a value or a target cut at its NUL) sends the vote as
  // the body.
  const std::string voteLength = std::to_string(vote.size());
  const std::string nul(1, '\0');
  const std::string upload = std::string("POST ") + gallery::kUploadPath +
                             " HTTP/1.1\r\nHost: g\r\n"
                             "Content-Type: multipart/form-data; boundary=xyz\r\n";
  const Case cases[] = {
      {"an upload with two lengths", twice},
      {"a GET with a body that is a vote",
       list + "Content-Length: " + voteLength + "\r\n\r\n" + vote},
      {"a GET with a chunked body",
       list + "Transfer-Encoding: chunked\r\n\r\n" + "4\r\nabcd\r\n0\r\n\r\n" + vote},
      {"chunked and a length together",
       upload + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + vote},
      {"a blank before the colon of Transfer-Encoding",
       upload + "Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n" + vote},
      {"a blank before the colon of Content-Length",
       list + "Content-Length : " + voteLength + "\r\n\r\n" + vote},
      {"a tab before the colon", list + "Content-Length\t: " + voteLength + "\r\n\r\n" + vote},
      {"Content-Length on a folded line",
       list + "Content-Length:\r\n " + voteLength + "\r\n\r\n" + vote},
      {"a folded line of another header",
       list + "X-Note: a\r\n\tContent-Length: " + voteLength + "\r\n\r\n" + vote},
      {"a bare CR inside a header",
       list + "X-Note: a\rContent-Length: " + voteLength + "\r\n\r\n" + vote},
      {"a bare CR inside a name", list + "X-Note\r: a\r\n\r\n" + vote},
      {"a NUL inside a header", list + "Content-Length: 0" + nul + voteLength + "\r\n\r\n" + vote},
      {"a second Host line", list + "Host: h\r\n\r\n" + vote},
      {"a control character in the target",
       std::string("GET ") + gallery::kListPath +
           "?page=1&sort=date&rated=1&csum=0\r HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a tab in the target",
       std::string("GET ") + gallery::kListPath +
           "?page=1&sort=date&rated=1&csum=0\tHTTP/1.1 HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a NUL in the path", "GET /x" + nul + " HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a NUL starting the target", "GET " + nul + "/x HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a NUL in the method", "GET" + nul + "X /x HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"two blanks before the target", "GET  /x HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a NUL before the query",
       std::string("GET ") + gallery::kListPath + nul +
           "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a NUL inside the query", std::string("GET ") + gallery::kListPath +
                                     "?page=1&sort=date&rated=1&csum=0" + nul +
                                     "&csum=1 HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"two blanks before the version", "GET /x  HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"a blank inside the target", "GET /x /y HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      {"an HTTP/1.1 request without Host", std::string("GET ") + gallery::kListPath +
                                               "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\n\r\n" +
                                               vote},
      {"an absolute target without a host",
       std::string("GET http://") + gallery::kListPath +
           "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n\r\n" + vote},
      // A NUL at a line's end, or a line that is one, where the engine's
      // reading leaves it apart from the line's end.
      {"a NUL alone ending a head of bare LFs", listLf + nul + "\n" + vote},
      {"a NUL before a bare LF in a head of bare LFs", listLf + "X-A: a" + nul + "\n\n" + vote},
      {"a NUL alone on a line ending in CR LF", list + nul + "\r\n" + vote},
      {"a NUL before a CR LF", list + "X-A: a" + nul + "\r\n\r\n" + vote},
      {"two NULs before a LF", list + "X-A: a" + nul + nul + "\n\r\n" + vote},
      {"a NUL line ending a head without header lines",
       std::string("GET ") + gallery::kListPath + "?page=1&sort=date&rated=1&csum=0 HTTP/1.0\r\n" +
           nul + "\r\n" + vote},
      // Line ends unlike the request line's: where a NUL before a LF would
      // hide among them.
      {"a bare LF among CR LFs", list + "X-A: a\n\r\n" + vote},
      {"a bare LF ending a head of CR LFs", list + "\n" + vote},
      {"a CR LF among bare LFs", listLf + "X-A: a\r\n\n" + vote},
      {"a CR LF ending a head of bare LFs", listLf + "\r\n" + vote},
  };
  for (const Case& c : cases) {
    const int fd = Connect(Port());
    SendAll(fd, c.bytes);
    bool closed = false;
    const std::string answer = ReadToClose(fd, 3000, &closed);
    ::close(fd);
    EXPECT_EQ(StatusOf(answer), 400) << c.what;
    EXPECT_EQ(answer.find("HTTP/", 5), std::string::npos) << c.what << ": " << answer;
  }
  const auto page = store->List({});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->entries.back().votes, 0);
  EXPECT_EQ(Gardens(), 1);
}

// What the protocol allows around those lines still counts.
TEST_F(ServerHostileTest, PlainHeadsInEveryAllowedShapeCount) {
  Start();
  AddGardenDirectly();
  const std::string vote = std::string("GET ") + gallery::kRatePath + "?id=1&vote=4 HTTP/1.1";
  const std::string nul(1, '\0');
  const std::string cases[] = {
      vote + "\r\nHost: g\r\n\r\n",
      std::string("GET ") + gallery::kRatePath + "?id=1&vote=4 HTTP/1.0\r\n\r\n",
      vote + "\nHost: g\nX-Note: v\n\n",
      vote + "\r\nhost:g\r\ncontent-length: 0\r\n\r\n",
      vote + "\r\nHost: \t g \t\r\nX-Empty:\r\nX-Blank:   \r\nX-Latin: caf\xe9\r\n\r\n",
      vote + "\r\nX-Forwarded-For: 10.0.0.1\r\nX-Forwarded-For: 10.0.0.2\r\nHost: g\r\n\r\n",
      std::string("GET ") + gallery::kRatePath + "?id=1&vote=4&x=" + std::string(12000, 'x') +
          " HTTP/1.0\r\n\r\n",
      vote + "\r\nHost: g\r\nCookie: a=1; b=\"2\"; c\r\n\r\n",
      std::string("GET http://g") + gallery::kRatePath + "?id=1&vote=4 HTTP/1.1\r\nHost: g\r\n\r\n",
      std::string("GET HTTP://g:8080") + gallery::kRatePath + "?id=1&vote=4 HTTP/1.0\r\n\r\n",
      // What the engine's reading leaves the same bytes as a plain head, or
      // as an empty line before the request, which the front end refuses: a
      // NUL for the CR of a CR LF; a head's last four bytes of NUL, CR and
      // LF read as two line ends; a line before the request that starts
      // with a NUL.
      vote + "\r\nHost: g" + nul + "\n\r\n",
      vote + "\r\nHost: g\r\n" + nul + "\n",
      vote + "\r\nHost: g\n" + nul + "\r\n",
      vote + "\r\nHost: g" + nul + nul + "\n\n",
      nul + "x\r\n" + vote + "\r\nHost: g\r\n\r\n",
  };
  int n = 0;
  for (const std::string& request : cases) {
    // Each from an address of its own: one vote counts from each.
    const std::string from = "127.0.0." + std::to_string(n + 2);
    EXPECT_EQ(StatusOf(Exchange(Port(), request, 5000, from.c_str())), 200) << request;
    const auto page = store->List({});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->entries.back().votes, ++n) << request;
  }
}

TEST_F(ServerHostileTest, OversizedRequestsAreCutOff) {
  Start();
  const std::string target = std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0";
  std::string manyHeaders;
  for (int i = 0; i < 64; ++i)
    manyHeaders += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'p') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
  };
  const Case cases[] = {
      {"64 KB of headers", "GET " + target + " HTTP/1.1\r\nHost: g\r\n" + manyHeaders + "\r\n"},
      {"one header line of 20 KB",
       "GET " + target + " HTTP/1.1\r\nHost: g\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n"},
      {"a request line of 20 KB", "GET " + target + std::string(20000, 'q') + " HTTP/1.1\r\n\r\n"},
      {"a body of 100 MB announced",
       std::string("POST ") + gallery::kUploadPath +
           " HTTP/1.1\r\nHost: g\r\nContent-Length: 100000000\r\n"
           "Content-Type: multipart/form-data; boundary=xyz\r\n\r\n--xyz\r\n"},
      {"a body announced past what a signed 64-bit length holds",
       std::string("POST ") + gallery::kUploadPath +
           " HTTP/1.1\r\nHost: g\r\nContent-Length: 9999999999999999999\r\n"
           "Content-Type: multipart/form-data; boundary=xyz\r\n\r\n--xyz\r\n"},
  };
  for (const Case& c : cases) {
    // Refused at once, and the connection closed behind the answer.
    const int fd = Connect(Port());
    SendAll(fd, c.request);
    bool closed = false;
    const std::string answer = ReadToClose(fd, 3000, &closed);
    ::close(fd);
    const int status = StatusOf(answer);
    EXPECT_TRUE(status >= 400 && status < 500) << c.what << ": " << StatusLine(answer);
    EXPECT_TRUE(closed) << c.what;
  }
  EXPECT_EQ(Page(1), "0\n");
}

// Heads of every shape from well inside the connection's memory to past
// it: each is answered at once, the oversized ones 414 or 431 with the
// connection closed; none waits for the silence limit or goes unanswered.
TEST_F(ServerHostileTest, EveryHeadNearTheLimitIsAnswered) {
  Start();
  const std::string list = std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0";
  auto head = [&](const std::string& target, const std::string& lines) {
    return "GET " + target + " HTTP/1.1\r\nHost: g\r\nConnection: close\r\n" + lines + "\r\n";
  };
  auto repeat = [](int n, const std::function<std::string(int)>& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece(i);
    return text;
  };
  // count cookies of the same size in a Cookie line of about n bytes.
  auto cookies = [&](int count, int n) {
    const int each = std::max(1, (n - (count - 1) * 2) / count);
    std::string line = "Cookie: ";
    for (int i = 0; i < count; ++i) {
      const std::string name = "c" + std::to_string(i) + "=";
      line += (i ? "; " : "") + name + std::string(std::max<int>(0, each - name.size()), 'v');
    }
    return head(list, line + "\r\n");
  };
  struct Shape {
    const char* what;
    int from, to, step;
    std::function<std::string(int)> make;
  };
  const Shape shapes[] = {
      {"a long query argument", 15000, 16600, 8,
       [&](int n) { return head(list + "&x=" + std::string(n, 'x'), ""); }},
      {"many short query arguments", 150, 420, 2,
       [&](int n) { return head(list + repeat(n, [](int) { return "&a=1"; }), ""); }},
      {"many query arguments filling the line", 3700, 4150, 2,
       [&](int n) { return head(list + repeat(n, [](int) { return "&a=x"; }), ""); }},
      {"many header lines", 150, 260, 1,
       [&](int n) {
         return head(list, repeat(n, [](int i) { return "X-" + std::to_string(i) + ": v\r\n"; }));
       }},
      {"many longer header lines", 120, 200, 1,
       [&](int n) {
         return head(list, repeat(n, [](int i) {
                       return "X-" + std::to_string(i) + ": " + std::string(30, 'v') + "\r\n";
                     }));
       }},
      {"one long header line", 15000, 16600, 8,
       [&](int n) { return head(list, "X-Big: " + std::string(n, 'b') + "\r\n"); }},
      {"20 cookies", 6000, 16600, 40, [&](int n) { return cookies(20, n); }},
      {"60 cookies", 6000, 16600, 40, [&](int n) { return cookies(60, n); }},
      {"many tiny cookies", 100, 5600, 20,
       [&](int n) {
         return head(list, "Cookie: " + repeat(n, [](int) { return "a; "; }) + "\r\n");
       }},
  };
  int refused = 0;
  for (const Shape& shape : shapes) {
    bool answered = false;  // the shape's first sizes fit
    for (int n = shape.from; n <= shape.to; n += shape.step) {
      const int fd = Connect(Port());
      SendAll(fd, shape.make(n));
      bool closed = false;
      // Closed before the silence limit (10 s).
      const std::string answer = ReadToClose(fd, 5000, &closed);
      ::close(fd);
      const int status = StatusOf(answer);
      ASSERT_TRUE(closed) << shape.what << " " << n;
      ASSERT_TRUE(status == 200 || status == 414 || status == 431)
          << shape.what << " " << n << ": " << StatusLine(answer);
      answered = answered || status == 200;
      refused += status != 200;
    }
    EXPECT_TRUE(answered) << shape.what;
  }
  EXPECT_GT(refused, 0);
}

// A refused request's path or header is logged as it came: it must not
// start a line of its own or work the operator's terminal.
TEST(ServerLogTest, ALineHoldsNothingThatEndsOrControlsIt) {
  gallery::LogAllowance log(60);
  testing::internal::CaptureStderr();
  log.Line("gallery: refused %s", "/x\r\ngallery: garden 9 stored from 10.0.0.1\x1b[2J\x7f");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
  EXPECT_EQ(written.find_first_of("\r\x1b\x7f"), std::string::npos) << written;
  EXPECT_NE(written.find("/x??gallery: garden 9"), std::string::npos) << written;
}

TEST(ServerEngineTest, RunsOnlyOnTheLibraryVersionItWasBuiltAgainst) {
  // These tests, which show the head checks hold, ran on the build's own.
  EXPECT_EQ(gallery::EngineMismatch(), "");
  struct Case {
    const char* running;
    unsigned long built;
    const char* builtText;  // empty: the same
  };
  const Case cases[] = {
      {"0.9.75", 0x00097500, ""},       {"1.0.1", 0x01000100, ""},
      {"0.9.76", 0x00097500, "0.9.75"}, {"0.9.75", 0x00097600, "0.9.76"},
      {"0.9.7", 0x00097500, "0.9.75"},  {"0.9.750", 0x00097500, "0.9.75"},
      {"", 0x00097500, "0.9.75"},       {nullptr, 0x00097500, "0.9.75"},
  };
  for (const Case& c : cases) {
    const std::string running = c.running ? c.running : "null";
    const std::string mismatch = gallery::EngineMismatch(c.running, c.built);
    if (*c.builtText == '\0') {
      EXPECT_EQ(mismatch, "") << running;
    } else {
      EXPECT_NE(mismatch.find(std::string("built against ") + c.builtText), std::string::npos)
          << running << ": " << mismatch;
      EXPECT_NE(mismatch.find(c.running ? running : "(no version)"), std::string::npos) << mismatch;
    }
  }
}

TEST_F(ServerHostileTest, UploadsBrokenOffOrOverlongStoreNothing) {
  Start();
  const std::string bytes = UploadBytes(Upload());
  // Half the body, then the client goes away.
  int fd = Connect(Port());
  SendAll(fd, bytes.substr(0, bytes.size() / 2));
  ::close(fd);
  // A chunked body past the cap.
  std::string chunked = std::string("POST ") + gallery::kUploadPath +
                        " HTTP/1.1\r\nHost: g\r\nTransfer-Encoding: chunked\r\n"
                        "Content-Type: multipart/form-data; boundary=xyz\r\n\r\n";
  const std::string chunk(60000, 'c');
  for (int i = 0; i < 40; ++i) chunked += "ea60\r\n" + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  const int status = StatusOf(Exchange(Port(), chunked));
  EXPECT_TRUE(status >= 400 && status < 500) << status;

  EXPECT_EQ(Send(Upload()), 200);  // and the server goes on
  EXPECT_EQ(Gardens(), 1);
}

// A stop while clients keep sending pings on their kept-alive connections:
// the server ends without aborting, every ping answered OK was counted, and
// those that come too late are refused or cut off, never left hanging.
TEST_F(ServerHostileTest, AStopWhileWritesKeepComingEndsCleanly) {
  // One ping counts per client and garden: each client, from an address of
  // its own, pings a new one each time.
  constexpr int kClients = 8;
  constexpr int kGardens = 400;
  Start();
  {
    // The gardens' rows, without their files: pings need no more.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir + "/gallery.db").c_str(), &db), SQLITE_OK);
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kGardens) +
        ") INSERT INTO gardens (name, author, owner, uploaded, file_key) "
        "SELECT 'G', 'A', 'O', 0, printf('%032d', i) FROM n";
    ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> counted{0};
  std::atomic<int> other{0};  // answers that are neither 200 nor 503
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const int fd = Connect(Port(), ("127.0.0." + std::to_string(10 + c)).c_str());
      for (int id = 1; id <= kGardens && !stop; ++id) {
        if (!SendAll(fd, std::string("GET ") + gallery::kPingPath + "?id=" + std::to_string(id) +
                             " HTTP/1.1\r\nHost: g\r\n\r\n")) {
          break;
        }
        const int status = StatusOf(ReadAnswer(fd, 3000));
        if (status == 200) ++counted;
        if (status != 200 && status != 503 && status != 0) ++other;
        if (status != 200) break;
      }
      ::close(fd);
    });
  }
  while (counted < 100) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server->Stop();
  serving.join();
  stop = true;
  for (auto& t : clients) t.join();
  EXPECT_EQ(other, 0);
  std::int64_t pings = 0;
  for (int page = 1; page <= kGardens / gallery::kPageSize + 1; ++page) {
    gallery::PageQuery query;
    query.page = page;
    const auto listed = store->List(query);
    ASSERT_TRUE(listed);
    for (const auto& e : listed->entries) pings += e.pings;
  }
  EXPECT_GE(pings, counted);
}

TEST_F(ServerHostileTest, ConcurrentUploadsAndPagesAllLand) {
  Start();
  constexpr int kClients = 8;
  constexpr int kEach = 5;
  std::atomic<int> refused{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        Upload u;
        u.name = "Garden " + std::to_string(c) + "-" + std::to_string(i);
        u.save = GardenFile(u.name);
        if (Send(u, ("127.0.0." + std::to_string(10 + c)).c_str()) != 200) ++refused;
        if (Get(std::string(gallery::kListPath) + "?page=1&sort=popularity&rated=1&csum=0")
                .status != 200) {
          ++refused;
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(Gardens(), kClients * kEach);
  // Each garden's file is its own: no upload got another's bytes.
  for (int id = 1; id <= kClients * kEach; ++id) {
    const std::string save =
        Get(std::string(gallery::kFilesPath) + std::to_string(id) + ".sav").body;
    const auto pieces = Pieces(Lines(Page((kClients * kEach - id) / gallery::kPageSize + 1))
                                   .at((kClients * kEach - id) % gallery::kPageSize + 1));
    EXPECT_EQ(pieces.at(7), std::to_string(id));
    EXPECT_EQ(save, GardenFile(pieces.at(1))) << id;
  }
}

}  // namespace
