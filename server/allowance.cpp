/*
 * Turns client addresses into the keys that the limits count by, then meters each key with a token
 * bucket and counts each key's open connections, both in maps guarded by a mutex. A bucket has no
 * timer: each Take refills it from the time since its last use, then spends one token.
 * LogAllowance uses one bucket under the empty key for the whole log. It counts the lines it
 * suppresses and reports that count with the next line it writes. ServerLog returns one shared
 * instance for the whole process.
 */
#include "server/allowance.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gallery {
namespace {

// Keeps the first 8 bytes and zeroes the rest, so every address in one /64 gives the same text:
// 2001:db8:1:2:aa::1 becomes 2001:db8:1:2::/64.
std::string Ipv6Prefix(const in6_addr& a) {
  char text[INET6_ADDRSTRLEN];
  in6_addr prefix{};
  std::memcpy(prefix.s6_addr, a.s6_addr, 8);
  inet_ntop(AF_INET6, &prefix, text, sizeof text);
  return std::string(text) + "/64";
}

std::string Ipv4Text(const void* a) {
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, a, text, sizeof text);
  return text;
}

std::string Ipv6Key(const in6_addr& a) {
  // A mapped address keeps only its last four bytes, so a dual-stack socket counts an IPv4 client
  // under the same key a plain IPv4 socket gives.
  if (IN6_IS_ADDR_V4MAPPED(&a)) return Ipv4Text(a.s6_addr + 12);
  return Ipv6Prefix(a);
}

}  // namespace

std::string AddressKey(const sockaddr* address) {
  if (!address) return {};
  if (address->sa_family == AF_INET) {
    return Ipv4Text(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
  }
  if (address->sa_family == AF_INET6) {
    return Ipv6Key(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  }
  return {};
}

// The parsed bytes are printed again, so different spellings of one address give one key.
std::optional<std::string> AddressKey(const std::string& text) {
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return Ipv4Text(&v4);
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return Ipv6Key(v6);
  return std::nullopt;
}

PerAddressAllowance::PerAddressAllowance(int perMinute, std::size_t maxAddresses)
    : perMinute_(perMinute), maxAddresses_(std::max<std::size_t>(1, maxAddresses)) {}

bool PerAddressAllowance::Take(const std::string& address) {
  // A limit of 0 or less lets everything through, without taking the lock or making a bucket.
  if (perMinute_ <= 0) return true;
  const Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    // Only a new address can grow the map, so pruning runs only then, before the insert.
    if (buckets_.size() >= maxAddresses_) Forget(now);
    // A new bucket starts full: a fresh address may burst perMinute actions at once.
    it = buckets_.emplace(address, Bucket{static_cast<double>(perMinute_), now}).first;
  }
  Bucket& b = it->second;
  // Refills in proportion to the elapsed time, capped at perMinute: with perMinute 10 and 1.5
  // tokens, 18 s later the bucket holds 1.5 + 0.3 × 10 = 4.5.
  const double minutes = std::chrono::duration<double>(now - b.at).count() / 60.0;
  b.tokens = std::min<double>(perMinute_, b.tokens + minutes * perMinute_);
  b.at = now;
  // A refusal spends nothing, but the refill time has already moved to now.
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

// Drops the addresses whose bucket has filled up again: they are as good
// as new. Should the table still be full, it starts afresh, so many
// addresses cost memory only up to the bound.
void PerAddressAllowance::Forget(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double minutes = std::chrono::duration<double>(now - entry.second.at).count() / 60.0;
    return entry.second.tokens + minutes * perMinute_ >= perMinute_;
  });
  if (buckets_.size() >= maxAddresses_) buckets_.clear();
}

bool PerAddressConnections::Open(const std::string& address) {
  if (most_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] makes a zero count for an address seen for the first time.
  int& open = open_[address];
  // A refused Open counts nothing, so the caller must not call Close for it.
  if (open >= most_) return false;
  ++open;
  return true;
}

void PerAddressConnections::Close(const std::string& address) {
  if (most_ <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = open_.find(address);
  // The entry goes once it reaches zero. A Close with no entry does nothing.
  if (it != open_.end() && --it->second <= 0) open_.erase(it);
}

void LogAllowance::Line(const char* format, ...) {
  long held = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every line draws from the one bucket under the empty key.
    if (!allowance_.Take("")) {
      ++held_;
      return;
    }
    // The held count is read and reset under the lock, so two threads never report the same held
    // lines.
    held = held_;
    held_ = 0;
  }
  // vsnprintf cuts longer lines to 511 characters.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // What a client sent (a path, a header) can't start a line of its own.
  for (char* c = text; *c; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  }
  if (held > 0) {
    std::fprintf(stderr, "gallery: (%ld lines held back)\n%s\n", held, text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

LogAllowance& ServerLog() {
  // A function-local static, built on the first call and shared by every later one.
  static LogAllowance log(60);
  return log;
}

}  // namespace gallery
