#include "platform/net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A server on 127.0.0.1 run by the test: each connection goes to the handler
// on the server's thread, one after another.
class LoopbackServer {
 public:
  using Handler = std::function<void(int fd, LoopbackServer& server)>;

  explicit LoopbackServer(Handler handler, int backlog = 16, bool accept = true)
      : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listen_, backlog), 0);
    socklen_t size = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (accept) thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }

  int Port() const { return port_; }
  std::string Address(const std::string& path) const {
    return "127.0.0.1:" + std::to_string(port_) + path;
  }
  bool Stopping() const { return stop_; }

  // Reads a request up to its empty line (or the close), within a second.
  std::string ReadRequest(int fd) {
    std::string request;
    auto until = Clock::now() + std::chrono::seconds(1);
    while (request.find("\r\n\r\n") == std::string::npos && Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    return request;
  }
  // Holds the connection open, sending nothing, until the server stops.
  void StaySilent() {
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  static void SendAll(int fd, const std::string& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      handler_(fd, *this);
      ::close(fd);
    }
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

// A port on which nothing listens.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

class NetTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetNetLimits(plat::NetLimits{}); }
};

LoopbackServer::Handler Answer(std::string bytes) {
  return [bytes](int fd, LoopbackServer& server) {
    server.ReadRequest(fd);
    LoopbackServer::SendAll(fd, bytes);
  };
}

TEST_F(NetTest, GetSendsExactlyTheRequestLineAndHost) {
  LoopbackServer server(Answer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n2\r\na&b\n"));
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    std::string path;  // as the address carries it
    std::string target;
  } cases[] = {
      {"/community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=0",
       "/community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=0"},
      {"", "/"},                                             // an address without "/" asks for "/"
      {"/p.php?id=&n=a%41\xe9|", "/p.php?id=&n=a%41\xe9|"},  // nothing encoded or decoded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto response = plat::HttpGet(host + c.path);
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "2\r\na&b\n");
  }
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i], "GET " + cases[i].target + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
  }
}

TEST_F(NetTest, AnswersCountWhateverTheirStatus) {
  struct Case {
    std::string answer;
    int status;
    std::string body;
  } cases[] = {
      {"HTTP/1.0 404 Not Found\r\n\r\nno such garden", 404, "no such garden"},
      {"HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nabcdef", 500, "abc"},
      {"HTTP/1.0 200 OK\r\n\r\n", 200, ""},  // an empty body
      {"", 0, ""},  // accepted and closed without a byte: empty, not failed
      {"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nshort", 200, "short"},  // up to the close
      {"HTTP/1.0 200 OK\r\nX: cut in the header", 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    LoopbackServer server(Answer(c.answer));
    auto response = plat::HttpGet(server.Address("/x.sav"));
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
  }
}

TEST_F(NetTest, NoConnectionIsNoAnswer) {
  auto response = plat::HttpGet("127.0.0.1:" + std::to_string(ClosedPort()) + "/x.sav");
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(response.body, "");
}

TEST_F(NetTest, ASilentServerIsGivenUpAfterTheLimit) {
  plat::NetLimits limits;
  limits.silentMs = 1000;
  plat::SetNetLimits(limits);
  struct Case {
    const char* name;
    std::string before;  // what the server sends before it falls silent
  } cases[] = {
      {"nothing at all", ""},
      {"mid-header", "HTTP/1.0 200 OK\r\n"},
      {"mid-body", "HTTP/1.0 200 OK\r\n\r\nfirst line\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](int fd, LoopbackServer& s) {
      s.ReadRequest(fd);
      LoopbackServer::SendAll(fd, c.before);
      s.StaySilent();
    });
    auto start = Clock::now();
    auto response = plat::HttpGet(server.Address("/gallery_download.php?page=1"));
    double seconds = SecondsSince(start);
    EXPECT_FALSE(response.ok);
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 5.0);
  }
}

TEST_F(NetTest, AServerThatKeepsSendingIsWaitedForPastTheLimit) {
  plat::NetLimits limits;
  limits.silentMs = 1000;
  plat::SetNetLimits(limits);
  LoopbackServer server([](int fd, LoopbackServer& s) {
    s.ReadRequest(fd);
    LoopbackServer::SendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
    for (int i = 0; i < 8; ++i) {  // a byte every 300 ms: 2.4 s in all
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      LoopbackServer::SendAll(fd, "x");
    }
  });
  auto response = plat::HttpGet(server.Address("/slow.sav"));
  EXPECT_TRUE(response.ok);
  EXPECT_EQ(response.body, "xxxxxxxx");
}

TEST_F(NetTest, BodiesOverTheCapCountAsNoAnswer) {
  plat::NetLimits limits;
  limits.maxBody = 1000;
  plat::SetNetLimits(limits);
  struct Case {
    std::string header;
    std::size_t size;
    bool ok;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\n", 1000, true},
      {"HTTP/1.0 200 OK\r\n\r\n", 1001, false},
      {"HTTP/1.0 200 OK\r\n\r\n", 100000, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n", 5000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    LoopbackServer server(Answer(c.header + std::string(c.size, 'g')));
    auto response = plat::HttpGet(server.Address("/big.jpg"));
    EXPECT_EQ(response.ok, c.ok);
    EXPECT_EQ(response.body.size(), c.ok ? c.size : 0u);
  }
}

TEST_F(NetTest, TcpClientWritesAndReadsAnAnswerLine) {
  LoopbackServer server([](int fd, LoopbackServer& s) {
    s.ReadRequest(fd);
    LoopbackServer::SendAll(fd, "HTTP/1.1 200 OK\r\nsecond\nlast");
  });
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("localhost", server.Port()));  // its IPv4 address
  EXPECT_TRUE(client.Connected());
  EXPECT_TRUE(client.Write("POST /community/floravia/gallery_upload.php HTTP/1.0"));
  EXPECT_TRUE(client.Write("\r\n"));
  EXPECT_TRUE(client.Write(std::string("Name: \xe9\r\n\r\n")));
  EXPECT_EQ(client.ReadLine(2000), "HTTP/1.1 200 OK");
  EXPECT_EQ(client.ReadLine(2000), "second");
  EXPECT_EQ(client.ReadLine(2000), "last");  // the close ends the last line
  EXPECT_EQ(client.ReadLine(2000), std::nullopt);
  client.Close();
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.Write("x"));

  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "POST /community/floravia/gallery_upload.php HTTP/1.0\r\nName: \xe9\r\n\r\n");
}

TEST_F(NetTest, TcpClientGivesUpWaitingForALineAndOnNoConnection) {
  LoopbackServer server([](int fd, LoopbackServer& s) {
    s.ReadRequest(fd);
    s.StaySilent();
  });
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  client.Write("GET / HTTP/1.0\r\n\r\n");
  auto start = Clock::now();
  EXPECT_EQ(client.ReadLine(300), std::nullopt);
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_LT(SecondsSince(start), 3.0);

  plat::TcpClient refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", ClosedPort()));
  EXPECT_FALSE(refused.Connected());
  EXPECT_FALSE(refused.Connect("127.0.0.1", 0));
}

TEST_F(NetTest, ConnectGivesUpOnAServerThatNeverAccepts) {
  plat::NetLimits limits;
  limits.connectMs = 500;
  plat::SetNetLimits(limits);
  // A backlog that is full: further handshakes are left unanswered.
  LoopbackServer server(nullptr, 0, /*accept=*/false);
  std::vector<std::unique_ptr<plat::TcpClient>> fillers;
  bool hung = false;
  for (int i = 0; i < 8 && !hung; ++i) {
    auto client = std::make_unique<plat::TcpClient>();
    auto start = Clock::now();
    bool connected = client->Connect("127.0.0.1", server.Port());
    double seconds = SecondsSince(start);
    if (!connected) {
      hung = true;
      EXPECT_GE(seconds, 0.45);
      EXPECT_LT(seconds, 3.0);
    }
    fillers.push_back(std::move(client));
  }
  EXPECT_TRUE(hung);
}

TEST_F(NetTest, WritingToAPeerThatStopsReadingGivesUpAfterTheLimit) {
  plat::NetLimits limits;
  limits.silentMs = 500;
  plat::SetNetLimits(limits);
  LoopbackServer server([](int, LoopbackServer& s) { s.StaySilent(); });  // never reads
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  std::string block(1 << 20, 'x');
  auto start = Clock::now();
  bool failed = false;
  for (int i = 0; i < 256 && !failed; ++i) failed = !client.Write(block);  // beyond any buffer
  EXPECT_TRUE(failed);
  EXPECT_LT(SecondsSince(start), 5.0);
}

TEST_F(NetTest, WritingToAClosedPeerNeverRaisesSigpipe) {
  // With the default action a SIGPIPE would end this test program.
  auto previous = ::signal(SIGPIPE, SIG_DFL);
  LoopbackServer server([](int, LoopbackServer&) {});  // accepts and closes at once
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool failed = false;
  for (int i = 0; i < 50 && !failed; ++i) {
    failed = !client.Write(std::string(4096, 'x') + "\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(failed);
  EXPECT_FALSE(client.Write("still alive\r\n"));
  ::signal(SIGPIPE, previous);
}

}  // namespace
