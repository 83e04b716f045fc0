// The gallery's HTTP side: the upload script, the page list, the garden
// files, the popularity ping and the vote, as the game speaks them, served
// by libmicrohttpd's event loop: a slow client holds a socket, not a thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/allowance.h"
#include "server/gallery_store.h"
#include "server/upload_check.h"

struct MHD_Connection;
struct MHD_Daemon;

namespace gallery {

// The scripts' paths; the game has them built in.
inline constexpr char kUploadPath[] = "/community/floravia/gallery_upload.php";
inline constexpr char kListPath[] = "/community/floravia/gallery_download.php";
inline constexpr char kPingPath[] = "/community/floravia/gallery_popularity.php";
inline constexpr char kRatePath[] = "/community/floravia/gallery_rate.php";
// A garden's files lie at this path, its id and ".jpg" or ".sav".
inline constexpr char kFilesPath[] = "/community/floravia/gardens/";

struct ServerLimits {
  // Memory of one connection: its request line and header lines with the
  // read buffer they arrive in. A longer head is refused (431, 414).
  std::size_t connectionMemory = 16 * 1024;
  std::size_t maxBody = 1024 * 1024;  // an upload with its Base64 thumbnail
  // Bodies held at once, all uploads together; one past it waits its turn
  // (503) instead of growing the server.
  std::size_t bodiesInFlight = 256 * 1024 * 1024;
  int silenceSeconds = 10;  // longest wait for the client's next bytes, or for it to read
  // An upload's body, after its first graceSeconds, must have come at
  // bodyBytesPerSecond on average or its connection is closed.
  int bodyGraceSeconds = 10;
  std::size_t bodyBytesPerSecond = 2048;
  int connections = 2000;          // open at once, all clients together
  int connectionsPerAddress = 32;  // open at once from one address (not behind a proxy)
  int uploadsPerMinute = 10;       // from one address; 0: no limit
  int countsPerMinute = 60;        // pings, and votes apart, from one address; 0: no limit
  int threads = 0;                 // event loops, each serving many connections; 0: one a core
  int workers = 16;                // uploads, pings and votes being stored at once
};

struct ServerConfig {
  std::string bind = "127.0.0.1";
  int port = 0;  // 0: any free port
  // host[:port] put before the files' paths in the entry lines; empty: the
  // Host line of each page request, as the game sends its gallery setting.
  std::string publicHost;
  // The reverse proxy's address: from it, the last address of the
  // X-Forwarded-For line is the client's. Nobody else's line is believed.
  std::string trustedProxy;
  ServerLimits limits;
  UploadLimits upload;
};

class GalleryServer {
 public:
  GalleryServer(GalleryStore& store, ServerConfig config);
  ~GalleryServer();
  GalleryServer(const GalleryServer&) = delete;
  GalleryServer& operator=(const GalleryServer&) = delete;

  // Takes the port; false, with the reason, when it can't.
  bool Bind(std::string& error);
  int Port() const { return port_; }
  // Answers requests until Stop(); returns at once without a Bind. False
  // when the HTTP engine could not start (no threads or epoll).
  bool Serve();
  // From any thread; Serve() then stops taking connections, lets the
  // requests in progress finish for a moment and returns.
  void Stop();

  struct Request;
  struct Reply;

 private:
  friend struct Engine;
  // MHD_YES or MHD_NO for the engine.
  int Handle(MHD_Connection* connection, const char* method, const char* version,
             const char* uploadData, std::size_t* uploadSize, Request*& request);
  // The first look at a request, its head read: an answer when it is
  // refused before its body.
  bool Admit(MHD_Connection* connection, const char* method, const char* version, Request& request,
             Reply& reply);
  Reply Respond(MHD_Connection* connection, Request& request);
  void Finished(Request* request);
  struct Loop;
  // One event loop's thread: its engine's connections, and a new connection
  // whenever the listening socket wakes it.
  void Run(Loop& loop);
  void Take(Loop& loop);
  // Resumes a suspended connection and wakes its loop to serve it.
  void Resume(MHD_Connection* connection);
  // Suspends the connection and runs job on a worker thread, which resumes
  // it; false, with nothing done, once the server is stopping.
  bool Dispatch(MHD_Connection* connection, std::function<void()> job);
  void Work();

  Reply Upload(Request& request);
  Reply List(MHD_Connection* connection, const Request& request);
  Reply Ping(const Request& request);
  Reply Rate(const Request& request);
  Reply File(const Request& request);
  // host[:port] for the files' addresses in a page answer.
  std::string FilesHost(MHD_Connection* connection, const Request& request) const;
  // The address the limits count the request under.
  std::string ClientKey(MHD_Connection* connection) const;

  GalleryStore& store_;
  ServerConfig config_;
  std::string proxyKey_;
  PerAddressAllowance uploads_;
  PerAddressAllowance pings_;
  PerAddressAllowance votes_;
  PerAddressConnections connectionsFrom_;
  LogAllowance& log_;
  // Requests from the trusted proxy without a client's address, since the
  // log last said so, and when it did (steady seconds).
  mutable std::atomic<long> unforwarded_{0};
  mutable std::atomic<std::int64_t> unforwardedSaid_{-60};
  std::atomic<std::size_t> bodiesHeld_{0};
  int listenFd_ = -1;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<bool> closing_{false};  // no new connections
  std::atomic<bool> loopsEnding_{false};
  std::atomic<int> open_{0};  // connections the loops have taken and not yet closed
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::deque<std::function<void()>> jobs_;
  bool jobsClosing_ = false;
};

// True for a host name, an IPv4 address or a bracketed IPv6 address, with
// an optional ":port": what may stand before a path in an entry line.
bool IsHostAndPort(const std::string& text);

// The head checks go by how the libmicrohttpd the server was built against
// lays a request out, which another version may change under the same
// soname. Empty when `running` (MHD_get_version()) is `built` (MHD_VERSION);
// else what is wrong, naming both.
std::string EngineMismatch(const char* running, unsigned long built);
// The same for the library this process runs on.
std::string EngineMismatch();

}  // namespace gallery
