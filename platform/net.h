// HTTP GET (libcurl) and a plain TCP client for hand-built requests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace plat {

struct HttpResponse {
  bool ok = false;  // an answer came within the limits
  int status = 0;   // HTTP status, 0 without an answer
  std::string body;
};

// address: host[:port]/path, no scheme. Sends exactly "GET path HTTP/1.0"
// and "Host:". Connect within 10 s, at most 15 s without a byte, at most
// 8 MiB of body; past any limit it counts as no answer.
HttpResponse HttpGet(const std::string& address);

// The limits above, for the GET and the TCP client; tests shorten them.
struct NetLimits {
  int connectMs = 10000;
  int silentMs = 15000;
  std::size_t maxBody = std::size_t{8} << 20;
};
void SetNetLimits(const NetLimits& limits);
const NetLimits& CurrentNetLimits();

class TcpClient {
 public:
  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // First IPv4 address of host; 10 s connect limit.
  bool Connect(const std::string& host, int port);
  // Never raises SIGPIPE; false when the peer is gone.
  bool Write(const std::string& bytes);
  // One answer line (CR LF or LF stripped) within timeoutMs.
  std::optional<std::string> ReadLine(int timeoutMs);
  void Close();
  bool Connected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace plat
