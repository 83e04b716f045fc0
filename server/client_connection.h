// One client's connection to the gallery, as the HTTP library reads and
// writes it: every wait is bounded by the silence limit and by the
// connection's own deadline, and each request's head and body by their
// sizes. A slow or endless client loses its connection instead of holding a
// thread.
#pragma once

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

#include "server/gallery_server.h"

namespace gallery {

class ClientConnection : public httplib::Stream {
 public:
  // Takes the socket; Close() gives it up.
  ClientConnection(int fd, const ServerLimits& limits);

  // Waits up to waitMs for the next request's first byte, passing over the
  // empty lines a client may send between requests (the game's upload ends
  // with two).
  bool AwaitRequest(int waitMs);

  // After a request: false once a read failed (a limit, silence, the close)
  // or the request was refused, since what the client sends next need not
  // start a request. A request cut off by a size limit that the library left
  // unanswered gets its answer here.
  bool Reusable();

  // Stops sending, then reads what the client still sends for a moment, so
  // that closing does not reset the connection under an answer it has not
  // read yet.
  void Close();

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

 private:
  using Clock = std::chrono::steady_clock;

  int MsLeft() const;
  bool Wait(short events, int limitMs) const;
  bool Fill(int waitMs);
  bool Count(const char* bytes, std::size_t n);
  std::size_t AnnouncedLength() const;

  int fd_;
  const ServerLimits& limits_;
  Clock::time_point deadline_;
  char buf_[4096];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;

  // The current request.
  std::string head_;
  std::size_t bodyBytes_ = 0;
  bool headDone_ = false;
  bool atLineStart_ = false;
  bool bodyTooLong_ = false;   // as its head announces
  bool answered_ = false;      // some of an answer went out
  int status_ = 0;             // its status
  const char* cut_ = nullptr;  // the status of a size limit that cut it off
  bool broken_ = false;
};

}  // namespace gallery
