// The gallery's HTTP side: the upload script, the page list, the garden
// files, the popularity ping and the vote, as the game speaks them.
#pragma once

#include <memory>
#include <string>

#include "server/gallery_store.h"
#include "server/upload_check.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace gallery {

// The scripts' paths; the game has them built in.
inline constexpr char kUploadPath[] = "/community/floravia/gallery_upload.php";
inline constexpr char kListPath[] = "/community/floravia/gallery_download.php";
inline constexpr char kPingPath[] = "/community/floravia/gallery_popularity.php";
inline constexpr char kRatePath[] = "/community/floravia/gallery_rate.php";
// A garden's files lie at this path, its id and ".jpg" or ".sav".
inline constexpr char kFilesPath[] = "/community/floravia/gardens/";

struct ServerLimits {
  std::size_t maxHead = 16 * 1024;    // request line and header lines together
  std::size_t maxBody = 1024 * 1024;  // an upload with its Base64 thumbnail
  int silenceMs = 10000;              // longest wait for the client's next bytes
  int connectionMs = 30000;           // longest a connection is kept, whatever it does
  int keepAliveMs = 5000;             // wait for a further request on one connection
  int requestsPerConnection = 20;
  int threads = 32;  // connections served at once; more wait their turn
};

struct ServerConfig {
  std::string bind = "127.0.0.1";
  int port = 0;  // 0: any free port
  // host[:port] put before the files' paths in the entry lines; empty: the
  // Host line of each page request, as the game sends its gallery setting.
  std::string publicHost;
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
  // Answers requests until Stop(); returns at once without a Bind.
  void Serve();
  // From any thread; waits for the requests in progress.
  void Stop();

 private:
  class Http;

  void Upload(const httplib::Request& req, httplib::Response& res);
  void List(const httplib::Request& req, httplib::Response& res);
  void Ping(const httplib::Request& req, httplib::Response& res);
  void Rate(const httplib::Request& req, httplib::Response& res);
  void File(const httplib::Request& req, httplib::Response& res);
  // host[:port] for the files' addresses in a page answer.
  std::string FilesHost(const httplib::Request& req) const;

  GalleryStore& store_;
  ServerConfig config_;
  std::unique_ptr<Http> http_;
  int port_ = 0;
};

// True for a host name, an IPv4 address or a bracketed IPv6 address, with
// an optional ":port": what may stand before a path in an entry line.
bool IsHostAndPort(const std::string& text);

}  // namespace gallery
