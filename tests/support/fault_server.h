// A raw-socket server on 127.0.0.1 that plays the network faults the
// game's clients must survive: a refused port, a server that accepts and
// stays silent, an error status, a status line and then nothing, a close
// part-way, or any reply a test scripts. Each connection is served on a
// thread of its own by a handler; every byte a client sends is logged raw,
// one log entry per connection, in the order the connections were accepted.
//
//   testsupport::FaultServer server(testsupport::FaultServer::Answer(
//       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
//   plat::HttpGet(server.Address("/page.php?page=1"));
//   EXPECT_EQ(server.Requests()[0], "GET /page.php?page=1 HTTP/1.0\r\n...");
//
// A scripted reply is a handler of its own:
//
//   FaultServer server([](FaultConnection& c) {
//     c.ReadRequest();
//     c.Send("HTTP/1.0 200 OK\r\n\r\n");
//     while (c.Pause(300) && c.Send("x")) {}  // a byte every 300 ms
//   });
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// How long a wait on a fault took, for the tests that time the game's limits.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FaultServer;

// One accepted connection as its handler sees it. Reads wait in short
// slices, so every wait ends soon after the server is stopped.
class FaultConnection {
 public:
  FaultConnection(int fd, FaultServer& server, std::size_t logIndex)
      : fd_(fd), server_(server), logIndex_(logIndex) {}

  // One HTTP request: the header up to its blank line, then as many body
  // bytes as its Content-Length names (the name in any case). Gives what
  // came when the client closes or timeoutMs pass first. Bytes after the
  // request wait for the next read.
  std::string ReadRequest(int timeoutMs = 2000);
  // Up to n bytes (fewer at the close or the time-out).
  std::string ReadBytes(std::size_t n, int timeoutMs = 2000);
  // Reads until the client closes, the server stops or timeoutMs pass.
  void ReadToClose(int timeoutMs = 2000);
  // False when the client is gone; never raises SIGPIPE.
  bool Send(const std::string& bytes);
  // Ends the answer (a half close): the client reads to its end, and can
  // still send.
  void EndAnswer();
  // Sleeps ms; false (at once) when the server is stopping.
  bool Pause(int ms);
  // Sends nothing and keeps reading until the client closes or the server
  // stops.
  void StaySilent();
  // Closes now; reset sends an RST instead of an orderly close. The server
  // closes the connection anyway when the handler returns.
  void Close(bool reset = false);
  bool Open() const { return fd_ >= 0; }

 private:
  // Reads what is there within the deadline (a short slice at most) into
  // buffer_ and the log; false at the close, the stop or the deadline.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  int fd_;
  FaultServer& server_;
  std::size_t logIndex_;
  std::string buffer_;  // read, not yet handed to the handler
  bool closedByPeer_ = false;
};

class FaultServer {
 public:
  using Handler = std::function<void(FaultConnection&)>;

  // Canned handlers.
  // Reads whatever comes, never answers.
  static Handler Silent();
  // Neither reads nor answers: once its receive buffer is full, the
  // client's writes stall.
  static Handler NeverReads();
  // Reads the request, sends the bytes and ends the answer, reads on until
  // the client closes.
  static Handler Answer(std::string bytes);
  // An answer with this status and an empty body.
  static Handler Status(int code);
  // Reads the request, sends the line, then nothing while it stays open.
  static Handler StatusThenSilence(std::string line = "HTTP/1.1 200 OK\r\n");
  // Reads that many bytes of the request, then closes (reset: with an RST).
  static Handler CloseAfter(std::size_t bytes, bool reset = false);

  explicit FaultServer(Handler handler, int backlog = 16);
  // Listens with an empty backlog and never accepts: once the queue is
  // full, further handshakes go unanswered (a connect that hangs).
  struct NeverAccept {};
  explicit FaultServer(NeverAccept);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Address(const std::string& path) const { return Host() + path; }

  // The bytes of each connection, raw, in the order accepted. First waits
  // up to waitMs for queued connections to be taken and for the handlers
  // to finish.
  std::vector<std::string> Requests(int waitMs = 1000);
  bool Stopping() const { return stop_; }

  // A port on 127.0.0.1 on which nothing listens: connecting is refused.
  static int RefusedPort();

 private:
  friend class FaultConnection;
  void AcceptLoop();
  void Log(std::size_t index, const char* data, std::size_t size);

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> busy_{0};  // handlers running
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<std::string> log_;
};

}  // namespace testsupport
