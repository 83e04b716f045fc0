// What one client address may do in a minute, and how much the log may say.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace gallery {

// A client's address as the limits count it: IPv4 as dotted digits, IPv6
// by its /64 (one household or server gets that many), IPv4-mapped IPv6 as
// IPv4. Empty for any other kind.
std::string AddressKey(const sockaddr* address);
// The same for an address in text, as a proxy writes it; nullopt when it
// is none.
std::optional<std::string> AddressKey(const std::string& text);

// perMinute actions a minute for each address, in a burst of up to
// perMinute (a token bucket). 0: no limit. Safe from any thread.
class PerAddressAllowance {
 public:
  explicit PerAddressAllowance(int perMinute, std::size_t maxAddresses = 100000);
  // Takes one action's token; false when the address has none left.
  bool Take(const std::string& address);

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  void Forget(Clock::time_point now);

  const int perMinute_;
  const std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Connections open at once from each address, as AddressKey counts them
// (an IPv6 client by its /64, which the engine's own per-address limit
// does not do). 0: no limit. Safe from any thread.
class PerAddressConnections {
 public:
  explicit PerAddressConnections(int most) : most_(most) {}
  // Counts one more from the address; false, counting nothing, when it has
  // its most open already.
  bool Open(const std::string& address);
  void Close(const std::string& address);

 private:
  const int most_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> open_;
};

// At most perMinute log lines a minute; the ones held back are counted and
// the count told with the next line let through.
class LogAllowance {
 public:
  explicit LogAllowance(int perMinute) : allowance_(perMinute) {}
  // printf-style; writes one line to stderr, or counts it.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  PerAddressAllowance allowance_;
  std::mutex mutex_;
  long held_ = 0;
};

// The process's log, 60 lines a minute: the server's and its store's lines
// share it, as they share stderr.
LogAllowance& ServerLog();

}  // namespace gallery
