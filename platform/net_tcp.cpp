#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/net.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the events until the deadline; false on time-out or when stop
// gives up. A deadline already passed gives false even when the events are
// there.
bool WaitFor(int fd, short events, Clock::time_point deadline, const NetStop& stop) {
  for (;;) {
    if (Clock::now() >= deadline) return false;
    if (stop && stop()) return false;
    pollfd p{fd, events, 0};
    int left = RemainingMs(deadline);
    int n = ::poll(&p, 1, stop ? std::min(left, kNetStopAskMs) : left);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

std::vector<std::uint32_t> SystemLookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::uint32_t> addresses;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      addresses.push_back(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
  }
  ::freeaddrinfo(found);
  return addresses;
}

std::mutex gLookupMutex;
HostLookup gLookup;

// getaddrinfo has no time limit of its own: it runs on a thread of its own,
// which is left to finish alone when the deadline passes first, or stop
// gives up.
std::optional<std::uint32_t> LookUp(const std::string& host, Clock::time_point deadline,
                                    const NetStop& stop) {
  struct Pending {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::vector<std::uint32_t> addresses;
  };
  HostLookup lookup;
  {
    std::lock_guard<std::mutex> lock(gLookupMutex);
    lookup = gLookup ? gLookup : HostLookup(SystemLookup);
  }
  auto pending = std::make_shared<Pending>();
  try {
    std::thread([pending, lookup, host] {
      auto addresses = lookup(host);
      std::lock_guard<std::mutex> lock(pending->mutex);
      pending->addresses = std::move(addresses);
      pending->done = true;
      pending->ready.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had
  }
  std::unique_lock<std::mutex> lock(pending->mutex);
  for (;;) {
    auto until = stop ? std::min(deadline, Clock::now() + std::chrono::milliseconds(kNetStopAskMs))
                      : deadline;
    if (pending->ready.wait_until(lock, until, [&] { return pending->done; })) break;
    if (Clock::now() >= deadline) return std::nullopt;
    lock.unlock();  // the lookup may finish meanwhile
    if (stop()) return std::nullopt;
    lock.lock();
  }
  if (pending->addresses.empty()) return std::nullopt;
  return pending->addresses.front();
}

}  // namespace

void SetHostLookup(HostLookup lookup) {
  std::lock_guard<std::mutex> lock(gLookupMutex);
  gLookup = std::move(lookup);
}

TcpClient::~TcpClient() { Close(); }

bool TcpClient::Connect(const std::string& host, int port, const NetStop& stop) {
  Close();
  if (port <= 0 || port > 65535) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(CurrentNetLimits().connectMs);
  auto ip = LookUp(host, deadline, stop);
  if (!ip) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = *ip;
  address.sin_port = htons(static_cast<std::uint16_t>(port));

  // Non-blocking for good: every wait below is a poll with a deadline.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (!connected && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline, stop)) {
    int error = 0;
    socklen_t size = sizeof error;
    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  if (!connected) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool TcpClient::Write(const std::string& bytes, const NetStop& stop) {
  if (fd_ < 0) return false;
  // One deadline for the whole call, however the system takes the bytes.
  auto deadline = Clock::now() + std::chrono::milliseconds(CurrentNetLimits().writeMs);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL: a closed peer gives EPIPE here instead of killing the game.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      if (done < bytes.size() && Clock::now() >= deadline) return false;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd_, POLLOUT, deadline, stop)) return false;
  }
  return true;
}

std::optional<std::string> TcpClient::ReadLine(int timeoutMs, const NetStop& stop) {
  if (fd_ < 0) return std::nullopt;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::size_t maxLine = CurrentNetLimits().maxLine;
  for (;;) {
    auto lf = pending_.find('\n', scanned_);
    if (lf != std::string::npos) {
      std::string line = pending_.substr(0, lf);
      pending_.erase(0, lf + 1);
      scanned_ = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > maxLine) break;
      return line;
    }
    scanned_ = pending_.size();
    if (pending_.size() > maxLine + 1) break;  // + 1: room for the CR of a line at the cap
    if (!WaitFor(fd_, POLLIN, deadline, stop)) return std::nullopt;
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::nullopt;
    }
    if (n == 0) {  // the peer closed: the rest is the last line
      if (pending_.empty()) return std::nullopt;
      std::string line;
      line.swap(pending_);
      scanned_ = 0;
      if (line.back() == '\r') line.pop_back();
      if (line.size() > maxLine) break;
      return line;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  // A line past the cap: nothing after it can be trusted to line up.
  Close();
  return std::nullopt;
}

void TcpClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  scanned_ = 0;
}

}  // namespace plat
