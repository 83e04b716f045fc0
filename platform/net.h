// HTTP GET (libcurl) and a plain TCP client for hand-built requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Every wait of the GET and the TCP client is bounded; tests shorten them.
struct NetLimits {
  int connectMs = 10000;  // host-name lookup and connect together
  int silentMs = 15000;   // GET: the longest wait for the next byte
  int requestMs = 30000;  // GET fetched whole: the whole request
  int lineMs = 30000;     // one answer line (HttpLines, and the callers of TcpClient::ReadLine)
  int writeMs = 15000;    // TcpClient: one Write call
  std::size_t maxBody = std::size_t{8} << 20;   // GET body
  std::size_t maxLine = std::size_t{64} << 10;  // TcpClient: one answer line
};
void SetNetLimits(const NetLimits& limits);
const NetLimits& CurrentNetLimits();

// The caller's say over a network wait: while a call that takes one waits
// for the network, it asks it at least every kNetStopAskMs. True gives the
// wait up, and the call fails as at a passed time limit (HttpLines::ReadLine
// alone keeps its request open). Null: never asked.
using NetStop = std::function<bool()>;
constexpr int kNetStopAskMs = 50;

struct HttpResponse {
  bool ok = false;  // a whole answer came within the limits
  int status = 0;   // HTTP status, 0 without an answer
  std::string body;
};

// address: host[:port]/path, no scheme; without "/" the path is "/". Sends
// exactly "GET path HTTP/1.0" and "Host:". A body cut short of its
// Content-Length, a chunked body without its last chunk, a body over
// maxBody (the limits', or the caller's lesser one) or an answer past a
// time limit counts as no answer; a body stated or found over maxBody is
// not read further.
HttpResponse HttpGet(const std::string& address, const NetStop& stop = nullptr,
                     std::size_t maxBody = std::numeric_limits<std::size_t>::max());
// HttpGet(address, stop, maxBody), with a GET of `notice` (a request whose
// answer no one needs, such as a count the server keeps) sent first, on the
// same wait. The wait ends with address's answer, or failure, and goes on
// past it only until notice's request has gone out or failed, a second at
// most: its answer is left unread. A notice without a host (an empty one)
// is not sent.
HttpResponse HttpGetWithNotice(const std::string& address, const std::string& notice,
                               const NetStop& stop,
                               std::size_t maxBody = std::numeric_limits<std::size_t>::max());

// The same GET with its body read line by line, so a page can be shown as
// it comes. The header and then each line must come within lineMs of the
// call that waits for it; time the caller spends between calls is not
// counted.
class HttpLines {
 public:
  HttpLines();
  ~HttpLines();
  HttpLines(const HttpLines&) = delete;
  HttpLines& operator=(const HttpLines&) = delete;

  // Sends the request and waits for the answer's header. False when no
  // answer came (no connection, a limit passed, given up at `stop`); an
  // answer closed without a byte, or within its header, has an empty body.
  bool Open(const std::string& address, const NetStop& stop = nullptr);
  // The next body line, its LF and any CR dropped (a NUL ends a line too,
  // as in the game's files); the last line needs no LF. nullopt at the end
  // of the body, or when the request failed part-way. While no line is in,
  // `stop` is asked; true ends the wait with nullopt and Stopped(). A body
  // that has already ended is seen before it is asked.
  std::optional<std::string> ReadLine(const NetStop& stop = nullptr);
  // The request failed: no answer, a limit passed, or the body was cut
  // short. The lines read before stay valid.
  bool Failed() const;
  // The last ReadLine gave up at its `stop`; the request stays open.
  bool Stopped() const { return stopped_; }
  int Status() const;
  void Close();

  struct Transfer;

 private:
  std::unique_ptr<Transfer> transfer_;
  bool stopped_ = false;
};

// Tests: replaces the host-name lookup of TcpClient (IPv4 addresses in
// network byte order); nullptr restores getaddrinfo.
using HostLookup = std::function<std::vector<std::uint32_t>(const std::string& host)>;
void SetHostLookup(HostLookup lookup);

class TcpClient {
 public:
  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // First IPv4 address of host; lookup and connect within connectMs. Each
  // call gives up its wait when `stop` says so, as at its time limit.
  bool Connect(const std::string& host, int port, const NetStop& stop = nullptr);
  // All the bytes within writeMs; never raises SIGPIPE; false when the peer
  // is gone or the time is up.
  bool Write(const std::string& bytes, const NetStop& stop = nullptr);
  // One answer line (CR LF or LF stripped) within timeoutMs, however the
  // bytes trickle in. A line over maxLine closes the connection. What the
  // peer sent before it closed or reset the connection is read even after a
  // write has failed.
  std::optional<std::string> ReadLine(int timeoutMs, const NetStop& stop = nullptr);
  void Close();
  bool Connected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string pending_;
  std::size_t scanned_ = 0;  // bytes of pending_ known to hold no LF
};

}  // namespace plat
