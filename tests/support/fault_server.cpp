/*
 * Runs a loopback TCP server for tests whose handler decides how each accepted connection
 * misbehaves: staying silent, never reading, answering once, sending only a status line, or
 * closing or resetting after some bytes. An acceptor thread hands each connection to its own
 * worker thread through FaultConnection, which buffers received bytes and also appends them to a
 * per-connection log under the mutex. Requests waits until no connection is queued or being
 * handled, then returns a copy of that log. Every wait is cut into 20 ms slices so that the
 * destructor's stop flag ends loops quickly; it joins the acceptor, then the workers, then closes
 * the listening socket.
 */
#include "support/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait, so stop requests are noticed within about this many milliseconds.
constexpr int kSliceMs = 20;

std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms); }

// The body length a request header names, 0 without one.
std::size_t ContentLength(const std::string& header) {
  std::string lower(header);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Lower-cased for a case-insensitive match; the leading newline anchors the name at the start of
  // a header line.
  auto at = lower.find("\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 16 is the length of the searched text; strtoull skips the space and stops at the carriage
  // return, so "Content-Length: 12" gives 12, and no digits give 0.
  return static_cast<std::size_t>(std::strtoull(lower.c_str() + at + 16, nullptr, 10));
}

}  // namespace

bool FaultConnection::ReadMore(Clock::time_point deadline) {
  // Returns true after one successful read; false on deadline, peer close or server stop.
  while (fd_ >= 0 && !closedByPeer_ && !server_.Stopping()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // Waits at most one slice so the loop condition is rechecked; a timeout or poll error just
    // loops.
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs))) <= 0) {
      continue;
    }
    char data[65536];
    ssize_t n = ::recv(fd_, data, sizeof data, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is an orderly close; any other error is treated the same way.
    if (n <= 0) {
      closedByPeer_ = true;
      return false;
    }
    // Logged before buffering, so the log keeps bytes that later reads discard.
    server_.Log(logIndex_, data, static_cast<std::size_t>(n));
    buffer_.append(data, static_cast<std::size_t>(n));
    return true;
  }
  return false;
}

std::string FaultConnection::ReadRequest(int timeoutMs) {
  auto deadline = Clock::now() + Ms(timeoutMs);
  std::size_t headerEnd;
  // On timeout or close before the blank line, the partial bytes are returned and the buffer is
  // emptied.
  while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(deadline)) {
      std::string partial;
      partial.swap(buffer_);
      return partial;
    }
  }
  // The slice up to headerEnd + 2 keeps the last header's CRLF; e.g. a blank line at 100 and
  // Content-Length 12 give 100 + 4 + 12 = 116 bytes.
  std::size_t total = headerEnd + 4 + ContentLength(buffer_.substr(0, headerEnd + 2));
  while (buffer_.size() < total && ReadMore(deadline)) {
  }
  // Truncated if the deadline came first; bytes beyond total stay buffered for the next request.
  std::string request = buffer_.substr(0, std::min(total, buffer_.size()));
  buffer_.erase(0, request.size());
  return request;
}

std::string FaultConnection::ReadBytes(std::size_t n, int timeoutMs) {
  auto deadline = Clock::now() + Ms(timeoutMs);
  while (buffer_.size() < n && ReadMore(deadline)) {
  }
  std::string bytes = buffer_.substr(0, std::min(n, buffer_.size()));
  buffer_.erase(0, bytes.size());
  return bytes;
}

void FaultConnection::ReadToClose(int timeoutMs) {
  auto deadline = Clock::now() + Ms(timeoutMs);
  while (ReadMore(deadline)) buffer_.clear();
}

bool FaultConnection::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE in
    // the test process.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

void FaultConnection::EndAnswer() {
  // Half close: the client sees the end of the answer while the server can still read.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool FaultConnection::Pause(int ms) {
  auto until = Clock::now() + Ms(ms);
  while (Clock::now() < until) {
    if (server_.Stopping()) return false;
    // Sleeps at most one slice so a stop is seen promptly.
    std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), Ms(kSliceMs)));
  }
  return !server_.Stopping();
}

void FaultConnection::StaySilent() {
  while (fd_ >= 0 && !closedByPeer_ && !server_.Stopping()) {
    // Reads and discards in 100 ms rounds, never replying, until the peer closes or the server
    // stops.
    if (ReadMore(Clock::now() + Ms(kSliceMs * 5))) buffer_.clear();
  }
}

void FaultConnection::Close(bool reset) {
  if (fd_ < 0) return;
  if (reset) {
    // Lingering on with a zero timeout makes close send a reset instead of a normal close.
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  ::close(fd_);
  // Later Close calls, including the worker's own after the handler, then do nothing.
  fd_ = -1;
}

FaultServer::Handler FaultServer::Silent() {
  return [](FaultConnection& c) { c.StaySilent(); };
}

FaultServer::Handler FaultServer::NeverReads() {
  return [](FaultConnection& c) {
    // Never calls recv, so the client's data piles up in kernel buffers.
    while (c.Pause(kSliceMs)) {
    }
  };
}

FaultServer::Handler FaultServer::Answer(std::string bytes) {
  return [bytes](FaultConnection& c) {
    // Reads the request first, and after answering keeps reading until the client closes or the
    // default timeout passes.
    c.ReadRequest();
    c.Send(bytes);
    c.EndAnswer();
    c.ReadToClose();
  };
}

FaultServer::Handler FaultServer::Status(int code) {
  // e.g. Status(503) sends "HTTP/1.1 503 Status 503" with an empty body and Connection: close.
  return Answer("HTTP/1.1 " + std::to_string(code) + " Status " + std::to_string(code) +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

FaultServer::Handler FaultServer::StatusThenSilence(std::string line) {
  return [line](FaultConnection& c) {
    c.ReadRequest();
    c.Send(line);
    c.StaySilent();
  };
}

FaultServer::Handler FaultServer::CloseAfter(std::size_t bytes, bool reset) {
  return [bytes, reset](FaultConnection& c) {
    // Reads up to the given count or until timeout, then cuts the connection mid-request.
    c.ReadBytes(bytes);
    c.Close(reset);
  };
}

FaultServer::FaultServer(Handler handler, int backlog) : handler_(std::move(handler)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose; getsockname below reads the chosen port back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listen_, backlog);
  socklen_t size = sizeof address;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Without a handler nothing accepts, so connections wait in the backlog.
  if (handler_) acceptor_ = std::thread([this] { AcceptLoop(); });
}

FaultServer::FaultServer(NeverAccept) : FaultServer(nullptr, 0) {}

FaultServer::~FaultServer() {
  // The acceptor is joined first so workers_ stops growing before the workers are joined.
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (auto& worker : workers_) worker.join();
  ::close(listen_);
}

void FaultServer::AcceptLoop() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, kSliceMs) <= 0) continue;
    ++busy_;  // before the accept, so Requests never sees the connection in neither place
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      --busy_;
      continue;
    }
    // Guards log_ and workers_ against Log and Requests running on other threads.
    std::lock_guard<std::mutex> lock(mutex_);
    // The entry exists before the worker starts, so its Log calls always have a slot.
    std::size_t index = log_.size();
    log_.emplace_back();
    workers_.emplace_back([this, fd, index] {
      FaultConnection connection(fd, *this, index);
      handler_(connection);
      // busy_ drops only after the socket is closed, so Requests doesn't return while a handler
      // still runs.
      connection.Close();
      --busy_;
    });
  }
}

void FaultServer::Log(std::size_t index, const char* data, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_[index].append(data, size);
}

std::vector<std::string> FaultServer::Requests(int waitMs) {
  auto until = Clock::now() + Ms(waitMs);
  while (Clock::now() < until) {
    pollfd p{listen_, POLLIN, 0};
    // With a handler, a connection still queued for accept counts as pending; without one it never
    // will be accepted, so it is ignored.
    bool queued = handler_ && ::poll(&p, 1, 0) > 0;
    if (!queued && busy_ == 0) break;
    std::this_thread::sleep_for(Ms(5));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Copied under the lock while workers may still append.
  return log_;
}

int FaultServer::RefusedPort() {
  // Bound but never listening: the kernel refuses connections to it, and
  // no other socket can take the port while this one holds it.
  static const int port = [] {
    // Created once per process and never closed, so the port stays reserved for the whole run.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return static_cast<int>(ntohs(address.sin_port));
  }();
  return port;
}

}  // namespace testsupport
