// The gallery server against clients that are slow, greedy, broken or out
// to read what they shouldn't.
#include <atomic>
#include <filesystem>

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

struct ServerHostileTest : ServerFixture {};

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

TEST_F(ServerHostileTest, SlowClientsLoseTheirConnectionAndOthersAreServed) {
  // Two threads, both taken: one client falls silent half-way through its
  // request line, the other sends a header byte every 50 ms for ever.
  config.limits.threads = 2;
  config.limits.silenceMs = 300;
  config.limits.connectionMs = 1500;
  Start();
  const int silent = Connect(Port());
  const int trickling = Connect(Port());
  ASSERT_GE(silent, 0);
  ASSERT_GE(trickling, 0);
  SendAll(silent, "GET /community/flora");
  SendAll(trickling, "GET / HTTP/1.1\r\nX-Slow: ");
  std::atomic<bool> trickleCut{false};
  const auto trickleEnd = Clock::now() + std::chrono::seconds(20);
  std::thread trickler([&] {
    while (Clock::now() < trickleEnd) {
      pollfd p{trickling, POLLIN, 0};
      if (!SendAll(trickling, "x") ||
          (::poll(&p, 1, 0) > 0 && ::recv(trickling, nullptr, 0, 0) <= 0)) {
        trickleCut = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const plat::HttpResponse page =
      Get(std::string(gallery::kListPath) + "?page=1&sort=date&rated=1&csum=0");
  const bool servedBeforeTheTrickleEnded = Clock::now() < trickleEnd;
  trickler.join();
  EXPECT_TRUE(page.ok);
  EXPECT_EQ(page.body, "0\n");
  EXPECT_TRUE(servedBeforeTheTrickleEnded);
  EXPECT_TRUE(trickleCut);
  bool closed = false;
  ReadToClose(silent, 5000, &closed);
  EXPECT_TRUE(closed);
  ::close(silent);
  ::close(trickling);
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
      {"one header line of 10 KB",
       "GET " + target + " HTTP/1.1\r\nHost: g\r\nX-Big: " + std::string(10000, 'b') + "\r\n\r\n"},
      {"a request line of 20 KB", "GET " + target + std::string(20000, 'q') + " HTTP/1.1\r\n\r\n"},
      {"a body of 100 MB announced",
       std::string("POST ") + gallery::kUploadPath +
           " HTTP/1.1\r\nHost: g\r\nContent-Length: 100000000\r\n"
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
        if (Send(u) != 200) ++refused;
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
