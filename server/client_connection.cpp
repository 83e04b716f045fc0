/*
 * Serves httplib::Stream over a raw socket through a 4096-byte buffer of its own. Fill refills the
 * buffer after Wait polls for the smaller of the given limit and the time left before the
 * deadline. That deadline is set once, at construction, for the connection's whole life. read
 * passes every byte through Count, which finds the empty line that ends the head, enforces the
 * head and body sizes, and records the status that cut a request off. write notes the status of
 * the answer going out. The owner calls AwaitRequest before each request, Reusable after it, and
 * Close once at the end.
 */
#include "server/client_connection.h"

#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace gallery {
namespace {

// Numeric host and port only, so no name lookup blocks. On failure, ip and port keep what they
// held.
void Name(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(service);
  }
}

}  // namespace

ClientConnection::ClientConnection(int fd, const ServerLimits& limits)
    : fd_(fd),
      limits_(limits),
      deadline_(Clock::now() + std::chrono::milliseconds(limits.connectionMs)) {}

bool ClientConnection::AwaitRequest(int waitMs) {
  for (;;) {
    // Blank CR and LF bytes are skipped across refills. A buffer holding nothing else makes the
    // loop wait again.
    if (pos_ == end_ && !Fill(waitMs)) return false;
    while (pos_ < end_ && (buf_[pos_] == '\r' || buf_[pos_] == '\n')) ++pos_;
    if (pos_ < end_) break;
  }
  // broken_ is not reset, so once a read has failed, Reusable stays false for the rest of the
  // connection.
  head_.clear();
  bodyBytes_ = 0;
  headDone_ = false;
  atLineStart_ = false;
  bodyTooLong_ = false;
  answered_ = false;
  status_ = 0;
  cut_ = nullptr;
  return true;
}

bool ClientConnection::Reusable() {
  // status_ is 0 when no status line went out, which counts as reusable.
  if (!broken_) return status_ < 400;
  // Only when no byte of an answer has gone out: a second status line after part of one would
  // garble the stream.
  if (!answered_ && cut_ != nullptr) {
    const std::string answer =
        std::string("HTTP/1.1 ") + cut_ + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    write(answer.data(), answer.size());
  }
  return false;
}

void ClientConnection::Close() {
  ::shutdown(fd_, SHUT_WR);
  // Drains for at most one second, and never past the connection's deadline.
  const auto until = std::min(deadline_, Clock::now() + std::chrono::seconds(1));
  std::size_t drained = 0;
  char scratch[4096];
  // Ends after 64 KiB, at a read that fails or returns 0, or when the time runs out.
  while (drained < 65536) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  ::close(fd_);
}

bool ClientConnection::is_readable() const {
  // Bytes already in the buffer count as readable without a poll.
  return pos_ < end_ || Wait(POLLIN, limits_.silenceMs);
}

bool ClientConnection::is_writable() const { return Wait(POLLOUT, limits_.silenceMs); }

// Waits until all the bytes asked for have come (the library asks only for
// bytes the request still owes): its multipart parser refuses a body whose
// first piece is shorter than the first delimiter line, and the game writes
// that line and its CR LF apart.
ssize_t ClientConnection::read(char* ptr, size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // Silence or the deadline in mid-read returns what was gathered so far, but marks the
    // connection broken.
    if (pos_ == end_ && !Fill(limits_.silenceMs)) {
      broken_ = true;
      break;
    }
    const std::size_t n = std::min(size - done, end_ - pos_);
    // Count sees each byte once and in order, so its head detection and totals follow the stream
    // exactly.
    if (!Count(buf_ + pos_, n)) {
      broken_ = true;
      return -1;
    }
    std::memcpy(ptr + done, buf_ + pos_, n);
    pos_ += n;
    done += n;
  }
  // A read that got nothing returns -1.
  return done > 0 ? static_cast<ssize_t>(done) : -1;
}

ssize_t ClientConnection::write(const char* ptr, size_t size) {
  if (!Wait(POLLOUT, limits_.silenceMs)) return -1;
  // The library writes the status line in one piece.
  if (!answered_ && size > 12 && std::strncmp(ptr, "HTTP/1.", 7) == 0) {
    status_ = std::atoi(ptr + 9);
  }
  // MSG_NOSIGNAL: a vanished peer makes send fail instead of raising SIGPIPE.
  const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
  answered_ = answered_ || n > 0;
  return n;
}

void ClientConnection::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Name(addr, len, ip, port);
}

void ClientConnection::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Name(addr, len, ip, port);
}

int ClientConnection::MsLeft() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  // Clamped at 0, so past the deadline every Wait fails without polling.
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

bool ClientConnection::Wait(short events, int limitMs) const {
  const int wait = std::min(limitMs, MsLeft());
  if (wait <= 0) return false;
  pollfd p{fd_, events, 0};
  // POLLHUP counts as ready, so the next recv reports the end instead of waiting out the limit.
  return ::poll(&p, 1, wait) > 0 && (p.revents & (events | POLLHUP)) != 0;
}

bool ClientConnection::Fill(int waitMs) {
  // One recv replaces the whole buffer. It is called only when pos_ has reached end_.
  if (!Wait(POLLIN, waitMs)) return false;
  const ssize_t n = ::recv(fd_, buf_, sizeof buf_, 0);
  if (n <= 0) return false;
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

bool ClientConnection::Count(const char* bytes, std::size_t n) {
  std::size_t i = 0;
  // The head ends at a LF that follows an empty line. A CR leaves atLineStart_ as it was, so both
  // LF LF and CR LF CR LF end it. The scan stops there, and the rest of the chunk is body.
  for (; i < n && !headDone_; ++i) {
    if (bytes[i] == '\n') {
      headDone_ = atLineStart_;
      atLineStart_ = true;
    } else if (bytes[i] != '\r') {
      atLineStart_ = false;
    }
  }
  head_.append(bytes, i);
  if (head_.size() > limits_.maxHead) {
    cut_ = "431 Request Header Fields Too Large";
    return false;
  }
  // Runs only on the chunk that completes the head. Later chunks have i == 0 because the loop no
  // longer runs.
  if (i > 0 && headDone_) bodyTooLong_ = AnnouncedLength() > limits_.maxBody;
  // Bytes past the head's end are body: a 100-byte chunk whose head ends at i = 40 adds 60.
  bodyBytes_ += n - i;
  // Room for chunk framing around the largest body.
  if ((n > i && bodyTooLong_) || bodyBytes_ > limits_.maxBody + 65536) {
    cut_ = "413 Payload Too Large";
    return false;
  }
  return true;
}

// A body announced too long is refused without waiting for it.
std::size_t ClientConnection::AnnouncedLength() const {
  // The leading LF matches the name only at the start of a line, never inside another line's name
  // or value.
  static const char kName[] = "\ncontent-length:";
  std::string lower(head_.size(), ' ');
  std::transform(head_.begin(), head_.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  const std::size_t at = lower.find(kName);
  if (at == std::string::npos) return 0;
  // strtoull skips the blanks after the colon and stops at the first non-digit. No digits gives 0,
  // and only the first such line counts.
  return std::strtoull(lower.c_str() + at + sizeof kName - 1, nullptr, 10);
}

}  // namespace gallery
