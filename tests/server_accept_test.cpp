// How the gallery server takes new connections: what each costs, the limit
// over all its event loops, and its port kept to itself.
#include <dlfcn.h>
#include <sys/epoll.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "server_fixture.h"

namespace {

std::atomic<long> acceptCalls{0};
std::atomic<int> acceptsToFail{0};  // the next calls fail as when out of descriptors
// The engine's next adds of a new connection to its epoll set fail.
std::atomic<int> engineAddsToFail{0};

// One of the failures a test asked for, if any are left.
bool TakeFailure(std::atomic<int>& left) {
  int n = left;
  while (n > 0 && !left.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

}  // namespace

// Every accept of this program, the HTTP engine's included, comes here
// first: counted, and failed when a test asks.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
  using Real = int (*)(int, sockaddr*, socklen_t*, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "accept4"));
  ++acceptCalls;
  if (TakeFailure(acceptsToFail)) {
    errno = EMFILE;
    return -1;
  }
  return real(fd, address, length, flags);
}

// The engine watches a new connection edge-triggered, the server's loops
// their own descriptors not: only the engine's add fails when a test asks.
extern "C" int epoll_ctl(int epollFd, int op, int fd, epoll_event* event) {
  using Real = int (*)(int, int, int, epoll_event*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "epoll_ctl"));
  if (op == EPOLL_CTL_ADD && event && (event->events & EPOLLET) && TakeFailure(engineAddsToFail)) {
    errno = ENOMEM;
    return -1;
  }
  return real(epollFd, op, fd, event);
}

extern "C" int accept(int fd, sockaddr* address, socklen_t* length) {
  return accept4(fd, address, length, 0);
}

namespace {

using namespace servertest;
using Clock = std::chrono::steady_clock;

const std::string kList = std::string("GET ") + gallery::kListPath +
                          "?page=1&sort=date&rated=1&csum=0 HTTP/1.1\r\nHost: g\r\n\r\n";

// Nothing comes and the server closes: true; an answer, or still open
// after timeoutMs: false.
bool ClosedUnanswered(int fd, int timeoutMs) {
  char byte;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
}

// How often this process's threads have waited and been woken.
long Wakes() {
  long wakes = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string status = plat::ReadWholeFile(task.path().string() + "/status").value_or("");
    const std::size_t at = status.find("voluntary_ctxt_switches:");
    if (at != std::string::npos) wakes += std::atol(status.c_str() + at + 24);
  }
  return wakes;
}

struct ServerAcceptTest : ServerFixture {
  void SetUp() override {
    ServerFixture::SetUp();
    acceptsToFail = 0;
    // Many loops, whatever the machine: all of them would wake for each
    // connection if they waited on the listening socket together.
    config.limits.threads = 16;
  }
  void TearDown() override {
    // The other tests' accepts and adds are left alone.
    acceptsToFail = 0;
    engineAddsToFail = 0;
    ServerFixture::TearDown();
  }
};

TEST_F(ServerAcceptTest, EachNewConnectionWakesOneLoop) {
  Start();
  constexpr int kConnections = 300;
  const long accepts = acceptCalls;
  const long wakes = Wakes();
  for (int i = 0; i < kConnections; ++i) {
    ASSERT_EQ(StatusOf(Exchange(Port(), kList)), 200) << i;
  }
  // This thread waits for each answer and the loop that serves it for the
  // request and the close; waking every loop would cost 16 more.
  EXPECT_LT(Wakes() - wakes, 8 * kConnections);
  // A loop woken with another finds nothing left to take, now and then.
  EXPECT_LE(acceptCalls - accepts, 2 * kConnections);

  // An accept that fails, as when the process is out of descriptors, is
  // tried again: the connection waits in the queue and is served.
  acceptsToFail = 3;
  EXPECT_EQ(StatusOf(Exchange(Port(), kList)), 200);
  EXPECT_EQ(StatusOf(Exchange(Port(), kList)), 200);
  EXPECT_EQ(acceptsToFail, 0);
}

TEST_F(ServerAcceptTest, TheConnectionLimitHoldsOverAllLoopsAndRefusesAtOnce) {
  config.limits.connections = 6;
  config.limits.connectionsPerAddress = 100;
  Start();
  std::vector<int> held;
  for (int i = 0; i < 6; ++i) {
    held.push_back(Connect(Port()));
    ASSERT_TRUE(SendAll(held.back(), kList));
    ASSERT_EQ(StatusOf(ReadAnswer(held.back())), 200) << i;
  }
  // One more is closed unanswered, not left in the kernel's queue.
  for (int i = 0; i < 3; ++i) {
    const int fd = Connect(Port());
    ASSERT_GE(fd, 0);
    SendAll(fd, kList);
    EXPECT_TRUE(ClosedUnanswered(fd, 5000)) << i;
    ::close(fd);
  }
  // A place given back is taken again.
  ::close(held.back());
  held.pop_back();
  bool served = false;
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       !served && Clock::now() < until;) {
    served = StatusOf(Exchange(Port(), kList)) == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(served);
  for (int fd : held) ::close(fd);
}

// A connection the engine takes and then fails to add (its epoll set out
// of memory, say) is closed unanswered; its places in the limits are given
// back once, no more.
TEST_F(ServerAcceptTest, AConnectionTheEngineFailsToAddLeavesTheLimitsAsTheyWere) {
  config.limits.connections = 3;
  config.limits.connectionsPerAddress = 2;
  Start();
  engineAddsToFail = 4;
  for (int i = 0; i < 4; ++i) {
    const int fd = Connect(Port(), "127.0.0.2");
    ASSERT_GE(fd, 0);
    SendAll(fd, kList);
    EXPECT_TRUE(ClosedUnanswered(fd, 5000)) << i;
    ::close(fd);
  }
  ASSERT_EQ(engineAddsToFail, 0);
  struct Case {
    const char* from;
    bool served;
  };
  // Two from the address, a third past its limit; one from another, and
  // one more past the limit of all.
  const Case cases[] = {
      {"127.0.0.2", true}, {"127.0.0.2", true},  {"127.0.0.2", false},
      {"127.0.0.3", true}, {"127.0.0.4", false},
  };
  std::vector<int> held;
  for (const Case& c : cases) {
    held.push_back(Connect(Port(), c.from));
    ASSERT_GE(held.back(), 0);
    SendAll(held.back(), kList);
    if (c.served) {
      EXPECT_EQ(StatusOf(ReadAnswer(held.back())), 200) << held.size();
    } else {
      EXPECT_TRUE(ClosedUnanswered(held.back(), 5000)) << held.size();
    }
  }
  // The three served still count: a stop gives them its whole moment (2 s)
  // to finish.
  const auto stop = Clock::now();
  server->Stop();
  serving.join();
  EXPECT_GE(Clock::now() - stop, std::chrono::milliseconds(1900));
  for (int fd : held) ::close(fd);
}

// The CPU time this process has used.
std::chrono::nanoseconds Cpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Loops that left the listening socket for a moment, their accepts
// failing, sleep through a stop's moment for the connections open (2 s)
// instead of spinning.
TEST_F(ServerAcceptTest, AStopWaitsWithoutSpinningInALoopThatStoppedListening) {
  Start();
  const int held = Connect(Port());
  ASSERT_TRUE(SendAll(held, kList));
  ASSERT_EQ(StatusOf(ReadAnswer(held)), 200);
  constexpr int kFailures = 1000000;
  acceptsToFail = kFailures;
  const int queued = Connect(Port());
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       acceptsToFail == kFailures && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_LT(acceptsToFail, kFailures);
  const auto cpu = Cpu();
  server->Stop();
  serving.join();
  EXPECT_LT(Cpu() - cpu, std::chrono::milliseconds(500));
  ::close(queued);
  ::close(held);
}

TEST_F(ServerAcceptTest, ThePortIsTheServersAloneUntilItStops) {
  Start();
  // A second server, or any program sharing ports, finds it taken.
  gallery::ServerConfig second = config;
  second.port = Port();
  gallery::GalleryServer other(*store, second);
  std::string error;
  EXPECT_FALSE(other.Bind(error));
  EXPECT_NE(error, "");
  const int sharer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(sharer, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(sharer, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(::bind(sharer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sharer);

  // A stop closes what is still open once its moment is over, and takes
  // no more connections.
  const int idle = Connect(Port());
  ASSERT_TRUE(SendAll(idle, kList));
  ASSERT_EQ(StatusOf(ReadAnswer(idle)), 200);
  const int port = Port();
  server->Stop();
  serving.join();
  EXPECT_TRUE(ClosedUnanswered(idle, 5000));
  ::close(idle);
  EXPECT_LT(Connect(port), 0);
}

}  // namespace
