#include "platform/net.h"

#include <arpa/inet.h>
#include <signal.h>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "support/fault_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::FaultConnection;
using testsupport::FaultServer;
using testsupport::SecondsSince;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class NetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    plat::SetNetLimits(plat::NetLimits{});
    plat::SetHostLookup(nullptr);
  }
  // Every limit short, so a test that waits for one ends well within a second.
  static plat::NetLimits Short() {
    plat::NetLimits limits;
    limits.connectMs = 300;
    limits.silentMs = 300;
    limits.requestMs = 300;
    limits.lineMs = 300;
    limits.writeMs = 300;
    return limits;
  }
};

TEST_F(NetTest, GetSendsExactlyTheRequestLineAndHost) {
  FaultServer server(
      FaultServer::Answer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n2\r\na&b\n"));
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
    auto response = plat::HttpGet(server.Address(c.path));
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "2\r\na&b\n");
  }
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i],
              "GET " + cases[i].target + " HTTP/1.0\r\nHost: " + server.Host() + "\r\n\r\n");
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
      {"HTTP/1.0 200 OK\r\nX: cut in the header", 200, ""},  // no body follows a header
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n2\r\nef\r\n0\r\n\r\n",
       200, "abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    FaultServer server(FaultServer::Answer(c.answer));
    auto response = plat::HttpGet(server.Address("/x.sav"));
    EXPECT_TRUE(response.ok);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
  }
}

// A truncated garden download must never open as a garden.
const struct CutCase {
  const char* name;
  std::string answer;
} kCutBodies[] = {
    {"short of its length", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nline\nshort"},
    {"chunked without its last chunk",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nline\n5\r\nshort"},
    {"cut inside a chunk",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nline\n30\r\nshort"},
};

TEST_F(NetTest, ACutBodyIsAFailedRequest) {
  for (const auto& c : kCutBodies) {
    SCOPED_TRACE(c.name);
    FaultServer server(FaultServer::Answer(c.answer));
    auto response = plat::HttpGet(server.Address("/g.sav"));
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.body, "");

    plat::HttpLines page;
    ASSERT_TRUE(page.Open(server.Address("/page.php")));
    EXPECT_EQ(page.ReadLine(), "line");  // whole lines before the cut still come
    EXPECT_EQ(page.ReadLine(), std::nullopt);
    EXPECT_TRUE(page.Failed());
  }
}

TEST_F(NetTest, NoConnectionIsNoAnswer) {
  std::string address = "127.0.0.1:" + std::to_string(FaultServer::RefusedPort()) + "/x.sav";
  auto response = plat::HttpGet(address);
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(response.body, "");

  plat::HttpLines page;
  EXPECT_FALSE(page.Open(address));
  EXPECT_TRUE(page.Failed());
  EXPECT_EQ(page.ReadLine(), std::nullopt);
}

TEST_F(NetTest, ASilentServerIsGivenUpAfterTheLimit) {
  auto limits = Short();
  limits.requestMs = limits.lineMs = 5000;  // silence alone ends these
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
    FaultServer server(FaultServer::StatusThenSilence(c.before));
    auto start = Clock::now();
    auto response = plat::HttpGet(server.Address("/gallery_download.php?page=1"));
    double seconds = SecondsSince(start);
    EXPECT_FALSE(response.ok);
    EXPECT_GE(seconds, 0.28);
    EXPECT_LT(seconds, 2.0);
  }
}

// A byte now and then, never an end.
FaultServer::Handler Trickle(std::string header, int everyMs) {
  return [header, everyMs](FaultConnection& c) {
    c.ReadRequest();
    c.Send(header);
    while (c.Pause(everyMs) && c.Send("x")) {
    }
  };
}

TEST_F(NetTest, AWholeRequestHasOneDeadlineHoweverTheBytesTrickle) {
  auto limits = Short();
  limits.silentMs = 5000;
  limits.requestMs = 400;
  plat::SetNetLimits(limits);
  struct Case {
    const char* name;
    std::string header;
  } cases[] = {
      {"in the header", "HTTP/1.0 200 OK\r\n"},  // the trickle is header bytes
      {"in the body", "HTTP/1.0 200 OK\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(Trickle(c.header, 30));
    auto start = Clock::now();
    auto response = plat::HttpGet(server.Address("/slow.sav"));
    double seconds = SecondsSince(start);
    EXPECT_FALSE(response.ok);
    EXPECT_GE(seconds, 0.38);
    EXPECT_LT(seconds, 2.0);
  }
}

TEST_F(NetTest, AServerThatKeepsSendingIsWaitedForUpToTheDeadline) {
  auto limits = Short();
  limits.silentMs = 150;
  limits.requestMs = 3000;
  plat::SetNetLimits(limits);
  FaultServer server([](FaultConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\n");
    for (int i = 0; i < 8; ++i) {  // a byte every 60 ms: 480 ms in all, far past the silence
      c.Pause(60);
      c.Send("x");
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
    FaultServer server(FaultServer::Answer(c.header + std::string(c.size, 'g')));
    auto response = plat::HttpGet(server.Address("/big.jpg"));
    EXPECT_EQ(response.ok, c.ok);
    EXPECT_EQ(response.body.size(), c.ok ? c.size : 0u);
  }
}

TEST_F(NetTest, APageIsReadLineByLine) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {"2\r\nfirst&entry\r\nsecond&entry\r\n", {"2", "first&entry", "second&entry"}},
      {"2\nlast line without its end", {"2", "last line without its end"}},
      {"a\r\rb\n\nc", {"ab", "", "c"}},  // CRs dropped, an empty line kept
      {std::string("nul\0ends a line\n", 16), {"nul", "ends a line"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FaultServer server(FaultServer::Answer("HTTP/1.0 200 OK\r\n\r\n" + c.body));
    plat::HttpLines page;
    ASSERT_TRUE(page.Open(server.Address("/gallery_download.php?page=1")));
    EXPECT_EQ(page.Status(), 200);
    for (const auto& line : c.lines) EXPECT_EQ(page.ReadLine(), line);
    EXPECT_EQ(page.ReadLine(), std::nullopt);
    EXPECT_FALSE(page.Failed());
    EXPECT_EQ(server.Requests()[0],
              "GET /gallery_download.php?page=1 HTTP/1.0\r\nHost: " + server.Host() + "\r\n\r\n");
  }

  // A long page in small pieces comes back whole and in order.
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "entry " + std::to_string(i) + "\r\n";
  FaultServer server([&body](FaultConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\n");
    for (std::size_t at = 0; at < body.size(); at += 777) c.Send(body.substr(at, 777));
  });
  plat::HttpLines page;
  ASSERT_TRUE(page.Open(server.Address("/p")));
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(page.ReadLine(), "entry " + std::to_string(i));
  EXPECT_EQ(page.ReadLine(), std::nullopt);
  EXPECT_FALSE(page.Failed());
}

TEST_F(NetTest, EachLineOfAPageHasItsOwnDeadline) {
  auto limits = Short();
  limits.silentMs = limits.lineMs = 200;
  plat::SetNetLimits(limits);
  // Each line comes 100 ms after the last, and the reader spends 300 ms on
  // each line it gets (fetching a thumbnail, say): more than any limit
  // between two calls, yet every wait inside a call is short.
  FaultServer steady([](FaultConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\n3\n");
    for (int i = 0; i < 3 && c.Pause(100); ++i) c.Send("entry&" + std::to_string(i) + "\n");
  });
  plat::HttpLines page;
  ASSERT_TRUE(page.Open(steady.Address("/p")));
  EXPECT_EQ(page.ReadLine(), "3");
  for (int i = 0; i < 3; ++i) {
    Sleep(300);
    EXPECT_EQ(page.ReadLine(), "entry&" + std::to_string(i));
  }
  EXPECT_EQ(page.ReadLine(), std::nullopt);
  EXPECT_FALSE(page.Failed());

  // A line that never ends is given up after the line limit, bytes or not.
  struct Case {
    const char* name;
    FaultServer::Handler handler;
  } cases[] = {
      {"a byte every 30 ms", Trickle("HTTP/1.0 200 OK\r\n\r\n1\n", 30)},
      {"silent", FaultServer::StatusThenSilence("HTTP/1.0 200 OK\r\n\r\n1\n")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(c.handler);
    plat::HttpLines slow;
    ASSERT_TRUE(slow.Open(server.Address("/p")));
    EXPECT_EQ(slow.ReadLine(), "1");
    auto start = Clock::now();
    EXPECT_EQ(slow.ReadLine(), std::nullopt);
    EXPECT_TRUE(slow.Failed());
    EXPECT_GE(SecondsSince(start), 0.19);
    EXPECT_LT(SecondsSince(start), 2.0);
  }

  // The header has the same deadline.
  FaultServer header(Trickle("HTTP/1.0 200 OK\r\n", 30));
  auto start = Clock::now();
  plat::HttpLines page2;
  EXPECT_FALSE(page2.Open(header.Address("/p")));
  EXPECT_TRUE(page2.Failed());
  EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(NetTest, AWaitForALineEndsWhenAsked) {
  // Two lines, then nothing for a long while.
  FaultServer server([](FaultConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.0 200 OK\r\n\r\n1\nentry\n");
    c.StaySilent();
  });
  plat::HttpLines page;
  ASSERT_TRUE(page.Open(server.Address("/p")));
  int asked = 0;
  auto stopAtThird = [&] { return ++asked == 3; };
  EXPECT_EQ(page.ReadLine(stopAtThird), "1");  // a line in: stop isn't asked
  EXPECT_EQ(page.ReadLine(stopAtThird), "entry");
  EXPECT_EQ(asked, 0);
  auto start = Clock::now();
  EXPECT_EQ(page.ReadLine(stopAtThird), std::nullopt);
  EXPECT_TRUE(page.Stopped());
  EXPECT_FALSE(page.Failed());
  EXPECT_EQ(asked, 3);
  EXPECT_LT(SecondsSince(start), 1.0);

  // An answer already over is its end, whatever stop says.
  FaultServer over(FaultServer::Answer("HTTP/1.0 200 OK\r\n\r\n1\n"));
  plat::HttpLines ended;
  ASSERT_TRUE(ended.Open(over.Address("/p")));
  EXPECT_EQ(ended.ReadLine(), "1");
  Sleep(100);
  EXPECT_EQ(ended.ReadLine([] { return true; }), std::nullopt);
  EXPECT_FALSE(ended.Stopped());
  EXPECT_FALSE(ended.Failed());
}

// Under the game's own limits, each wait a stop can end is given up soon
// after it says so, and fails.
TEST_F(NetTest, EveryWaitEndsWhenItsStopSaysSo) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  plat::SetHostLookup([release](const std::string& host) -> std::vector<std::uint32_t> {
    if (host != "hangs.test") return {inet_addr(host.c_str())};
    while (!*release) Sleep(10);
    return {};
  });
  FaultServer silent(FaultServer::Silent());
  FaultServer header(FaultServer::StatusThenSilence("HTTP/1.0 200 OK\r\n"));
  FaultServer neverReads(FaultServer::NeverReads());
  const std::string block(64 << 20, 'x');  // beyond any socket buffer
  struct Case {
    const char* name;
    std::function<bool(const plat::NetStop&)> wait;  // true when it got what it waited for
  } cases[] = {
      {"a GET", [&](auto& stop) { return plat::HttpGet(silent.Address("/g.sav"), stop).ok; }},
      {"a GET with a notice",
       [&](auto& stop) {
         return plat::HttpGetWithNotice(silent.Address("/g.sav"), silent.Address("/ping"), stop).ok;
       }},
      {"a page's header",
       [&](auto& stop) {
         plat::HttpLines page;
         const bool open = page.Open(header.Address("/p"), stop);
         EXPECT_TRUE(page.Failed());
         return open;
       }},
      {"a host-name lookup",
       [&](auto& stop) {
         plat::TcpClient client;
         return client.Connect("hangs.test", silent.Port(), stop);
       }},
      {"a write",
       [&](auto& stop) {
         plat::TcpClient client;
         return client.Connect("127.0.0.1", neverReads.Port()) && client.Write(block, stop);
       }},
      {"an answer line",
       [&](auto& stop) {
         plat::TcpClient client;
         return client.Connect("127.0.0.1", silent.Port()) &&
                client.ReadLine(plat::CurrentNetLimits().lineMs, stop).has_value();
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    bool askedAfterItsTime = false;
    EXPECT_FALSE(c.wait([&] { return askedAfterItsTime = SecondsSince(start) > 0.3; }));
    EXPECT_TRUE(askedAfterItsTime);
    EXPECT_LT(SecondsSince(start), 5.0);  // the limits are 10 s and more
  }
  *release = true;
}

// The notice goes out first, and only its request is waited for: a held
// answer doesn't hold the GET, and a GET that fails at once doesn't keep
// the notice from the server.
TEST_F(NetTest, ANoticeIsSentButItsAnswerIsNotAwaited) {
  FaultServer server([](FaultConnection& c) {
    if (c.ReadRequest().rfind("GET /ping", 0) == 0) {
      c.StaySilent();
      return;
    }
    c.Send("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\ngarden");
    c.ReadToClose();
  });
  const auto start = Clock::now();
  auto response =
      plat::HttpGetWithNotice(server.Address("/g.sav"), server.Address("/ping?id=5"), nullptr);
  EXPECT_LT(SecondsSince(start), 5.0);  // the silence limit is 15 s
  EXPECT_TRUE(response.ok);
  EXPECT_EQ(response.body, "garden");
  const std::string host = "HTTP/1.0\r\nHost: " + server.Host() + "\r\n\r\n";
  EXPECT_EQ(server.Requests(),
            (std::vector<std::string>{"GET /ping?id=5 " + host, "GET /g.sav " + host}));

  // A notice that can't be sent (no host) leaves the GET as it is.
  const auto again = Clock::now();
  EXPECT_EQ(plat::HttpGetWithNotice(server.Address("/g.sav"), "/ping?id=5", nullptr).body,
            "garden");
  EXPECT_LT(SecondsSince(again), 5.0);

  // The notice's address takes a lookup ("127.1" is no address as it
  // stands); the GET, whose address is no URL, fails before any.
  FaultServer pings(FaultServer::Silent());
  const std::string pingHost = "127.1:" + std::to_string(pings.Port());
  EXPECT_FALSE(plat::HttpGetWithNotice("no host/g.sav", pingHost + "/ping?id=6", nullptr).ok);
  EXPECT_EQ(
      pings.Requests(),
      (std::vector<std::string>{"GET /ping?id=6 HTTP/1.0\r\nHost: " + pingHost + "\r\n\r\n"}));
}

TEST_F(NetTest, APageClosedWithoutAByteIsEmpty) {
  FaultServer server(FaultServer::Answer(""));
  plat::HttpLines page;
  EXPECT_TRUE(page.Open(server.Address("/p")));
  EXPECT_EQ(page.ReadLine(), std::nullopt);
  EXPECT_FALSE(page.Failed());
}

TEST_F(NetTest, TcpClientWritesAndReadsAnAnswerLine) {
  FaultServer server(FaultServer::Answer("HTTP/1.1 200 OK\r\nsecond\nlast"));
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

TEST_F(NetTest, TcpClientReadsLinesThatComeInPieces) {
  // The line ends fall anywhere in the pieces: CR at the end of one, LF at
  // the start of the next, several ends in one piece.
  FaultServer server([](FaultConnection& c) {
    c.ReadRequest();
    for (const char* piece : {"HTTP/1.1 2", "00 OK\r", "\nA: 1\r\nB", ": 2\n", "\r\n"}) {
      c.Send(piece);
      c.Pause(20);
    }
    c.ReadToClose();
  });
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  client.Write("GET / HTTP/1.0\r\n\r\n");
  for (const char* line : {"HTTP/1.1 200 OK", "A: 1", "B: 2", ""}) {
    EXPECT_EQ(client.ReadLine(2000), line);
  }
}

TEST_F(NetTest, TcpClientGivesUpWaitingForALineAndOnNoConnection) {
  FaultServer server(FaultServer::Silent());
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  client.Write("GET / HTTP/1.0\r\n\r\n");
  auto start = Clock::now();
  EXPECT_EQ(client.ReadLine(300), std::nullopt);
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_LT(SecondsSince(start), 3.0);

  plat::TcpClient refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", FaultServer::RefusedPort()));
  EXPECT_FALSE(refused.Connected());
  EXPECT_FALSE(refused.Connect("127.0.0.1", 0));
  EXPECT_FALSE(refused.Connect("nosuchhost.invalid", 80));
}

TEST_F(NetTest, TcpClientReadLineHasOneDeadlineHoweverTheBytesTrickle) {
  FaultServer server(Trickle("HTTP/1.1 200", 20));
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  client.Write("GET / HTTP/1.0\r\n\r\n");
  auto start = Clock::now();
  EXPECT_EQ(client.ReadLine(300), std::nullopt);
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_LT(SecondsSince(start), 1.5);
}

TEST_F(NetTest, TcpClientCapsTheLengthOfALine) {
  auto limits = Short();
  limits.maxLine = 1000;
  plat::SetNetLimits(limits);
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> line;
  } cases[] = {
      {"at the cap", std::string(1000, 'a') + "\r\nnext\r\n", std::string(1000, 'a')},
      {"at the cap, ended by the close", std::string(1000, 'a'), std::string(1000, 'a')},
      {"one past the cap", std::string(1001, 'a') + "\r\nnext\r\n", std::nullopt},
      {"far past the cap, never ended", std::string(1 << 20, 'a'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(FaultServer::Answer(c.answer));
    plat::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    client.Write("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(client.ReadLine(2000), c.line);
    EXPECT_EQ(client.Connected(), c.line.has_value());  // nothing after a runaway line counts
  }
}

TEST_F(NetTest, ConnectGivesUpOnAServerThatNeverAccepts) {
  plat::SetNetLimits(Short());
  // A backlog that is full: further handshakes are left unanswered.
  FaultServer server{FaultServer::NeverAccept{}};
  std::vector<std::unique_ptr<plat::TcpClient>> fillers;
  bool hung = false;
  for (int i = 0; i < 8 && !hung; ++i) {
    auto client = std::make_unique<plat::TcpClient>();
    auto start = Clock::now();
    bool connected = client->Connect("127.0.0.1", server.Port());
    double seconds = SecondsSince(start);
    if (!connected) {
      hung = true;
      EXPECT_GE(seconds, 0.28);
      EXPECT_LT(seconds, 2.0);
    }
    fillers.push_back(std::move(client));
  }
  EXPECT_TRUE(hung);
}

TEST_F(NetTest, TheHostLookupCountsInsideTheConnectLimit) {
  plat::SetNetLimits(Short());
  FaultServer server(FaultServer::Answer("HTTP/1.1 200 OK\r\n"));
  auto release = std::make_shared<std::atomic<bool>>(false);
  plat::SetHostLookup([release](const std::string& host) -> std::vector<std::uint32_t> {
    if (host == "hangs.test") {
      while (!*release) Sleep(10);  // a resolver that never answers
      return {};
    }
    if (host == "gallery.test") return {inet_addr("127.0.0.1"), inet_addr("10.255.255.1")};
    return {};
  });

  plat::TcpClient client;
  auto start = Clock::now();
  EXPECT_FALSE(client.Connect("hangs.test", server.Port()));
  EXPECT_GE(SecondsSince(start), 0.28);
  EXPECT_LT(SecondsSince(start), 1.5);

  EXPECT_FALSE(client.Connect("nothing.test", server.Port()));
  ASSERT_TRUE(client.Connect("gallery.test", server.Port()));  // the first address
  client.Write("GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(client.ReadLine(2000), "HTTP/1.1 200 OK");
  *release = true;  // lets the abandoned lookup end
}

TEST_F(NetTest, AWriteHasOneDeadlineHoweverThePeerReads) {
  plat::SetNetLimits(Short());
  struct Case {
    const char* name;
    FaultServer::Handler handler;
  } cases[] = {
      {"a peer that never reads", FaultServer::NeverReads()},
      // Each read makes room for a partial send: a silence limit restarted
      // by each would wait for the whole block.
      {"a peer that reads slowly",
       [](FaultConnection& c) {
         while (c.Pause(20)) c.ReadBytes(16384, 50);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultServer server(c.handler);
    plat::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
    std::string block(64 << 20, 'x');  // beyond any socket buffer
    auto start = Clock::now();
    EXPECT_FALSE(client.Write(block));
    EXPECT_GE(SecondsSince(start), 0.28);
    EXPECT_LT(SecondsSince(start), 1.5);
  }
}

TEST_F(NetTest, WritingToAClosedPeerNeverRaisesSigpipe) {
  // With the default action a SIGPIPE would end this test program.
  auto previous = ::signal(SIGPIPE, SIG_DFL);
  FaultServer server(FaultServer::CloseAfter(0));  // accepts and closes at once
  plat::TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port()));
  Sleep(100);
  bool failed = false;
  for (int i = 0; i < 50 && !failed; ++i) {
    failed = !client.Write(std::string(4096, 'x') + "\r\n");
    Sleep(10);
  }
  EXPECT_TRUE(failed);
  EXPECT_FALSE(client.Write("still alive\r\n"));
  ::signal(SIGPIPE, previous);
}

}  // namespace
