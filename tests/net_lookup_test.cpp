// A GET given up while its host-name lookup hangs. libcurl looks names up on
// a thread of its own; the game must not wait for that thread to end.
#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/net.h"
#include "support/fault_server.h"

namespace {

// A resolver that never answers for this host, until released or the hold
// has passed: far longer than any bound the tests below allow.
constexpr const char* kHangingHost = "stalled-lookup.test";
constexpr auto kHold = std::chrono::seconds(20);

std::mutex gHangMutex;
std::condition_variable gHangChange;
bool gReleased = false;
int gHanging = 0;  // lookups inside the hang now

}  // namespace

// Every lookup of this program, libcurl's resolver thread included, comes
// here first; all but the hanging host's pass through.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (!node || std::string(node) != kHangingHost) return real(node, service, hints, result);
  std::unique_lock<std::mutex> lock(gHangMutex);
  ++gHanging;
  gHangChange.notify_all();
  gHangChange.wait_for(lock, kHold, [] { return gReleased; });
  --gHanging;
  gHangChange.notify_all();
  return EAI_NONAME;
}

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::FaultConnection;
using testsupport::FaultServer;
using testsupport::SecondsSince;

class NetLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::mutex> lock(gHangMutex);
    gReleased = false;
  }
  // Lets the abandoned lookups end, and waits for them, so none outlives
  // the test.
  void TearDown() override {
    {
      std::unique_lock<std::mutex> lock(gHangMutex);
      gReleased = true;
      gHangChange.notify_all();
      gHangChange.wait_for(lock, kHold, [] { return gHanging == 0; });
    }
    plat::SetNetLimits(plat::NetLimits{});
  }
};

TEST_F(NetLookupTest, AGetGivenUpDuringItsLookupReturnsAtOnce) {
  const std::string address = std::string(kHangingHost) + "/g.sav";
  const auto stopNow = [] { return true; };
  struct Case {
    const char* name;
    int connectMs;              // the connect limit, which covers the lookup
    std::function<bool()> get;  // true when it got an answer
  } cases[] = {
      {"a GET, stopped", 10000, [&] { return plat::HttpGet(address, stopNow).ok; }},
      {"a GET with a notice, stopped", 10000,
       [&] { return plat::HttpGetWithNotice(address, address, stopNow).ok; }},
      {"a page, stopped", 10000,
       [&] {
         plat::HttpLines page;
         return page.Open(address, stopNow);
       }},
      {"a GET past its connect limit", 300, [&] { return plat::HttpGet(address).ok; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::NetLimits limits;
    limits.connectMs = c.connectMs;
    plat::SetNetLimits(limits);
    const auto start = Clock::now();
    EXPECT_FALSE(c.get());
    EXPECT_LT(SecondsSince(start), 5.0);  // the lookup holds 20 s
  }
}

// The popularity ping's answer is never needed: a ping whose host doesn't
// resolve holds the garden's download only briefly.
TEST_F(NetLookupTest, ANoticeStuckInItsLookupDoesNotHoldTheAnswer) {
  FaultServer server(FaultServer::Answer("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\ngarden"));
  const auto start = Clock::now();
  auto response = plat::HttpGetWithNotice(server.Address("/g.sav"),
                                          std::string(kHangingHost) + "/ping?id=5", nullptr);
  EXPECT_LT(SecondsSince(start), 5.0);  // the connect limit is 10 s, the lookup 20 s
  EXPECT_TRUE(response.ok);
  EXPECT_EQ(response.body, "garden");
  {
    std::lock_guard<std::mutex> lock(gHangMutex);
    EXPECT_GE(gHanging, 1);  // it was the lookup that held the ping
  }
}

}  // namespace
