// A gallery server run by the test on a free loopback port, over a fresh
// data folder, and the requests the game sends to it, byte for byte.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/strings.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/net.h"
#include "server/gallery_server.h"
#include "server/sqlite_store.h"
#include "support/screen.h"
#include "support/test_jpeg.h"

namespace servertest {

inline const char kPlayerId[] = "05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
inline const char kReferer[] = "http://www.floravia.example/";

// A garden file as the game writes it: CR LF after every line.
inline std::string GardenFile(const std::string& name,
                              const std::string& layout = "gfx/backgrounds/park",
                              const std::string& grass = "1",
                              const std::vector<std::string>& objects = {"5?300?400",
                                                                         "21?100?200"}) {
  std::string text = name + "\r\n" + layout + "\r\n" + grass + "\r\n";
  for (const std::string& o : objects) text += o + "\r\n";
  return text;
}

// A JPEG of the given size, made the way the game makes its upload thumbnail.
inline std::string Jpeg(int width, int height, int quality = 75) {
  plat::Pixmap pm;
  pm.width = width;
  pm.height = height;
  pm.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = pm.At(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y + 60);
      p[2] = 90;
      p[3] = 255;
    }
  }
  const std::string path = testsupport::MakeTempDir() + "thumb.jpg";
  EXPECT_TRUE(plat::SavePixmapJPEG(pm, path, quality));
  return plat::ReadWholeFile(path).value_or(std::string());
}

// A 192x144 JPEG of 1 to 10 components (grey, RGB, CMYK, then colour
// spaces nobody names), written by libjpeg itself: what a client that is
// not the game may send.
inline std::string JpegOfComponents(int components, int width = 192, int height = 144) {
  const J_COLOR_SPACE space = components == 1   ? JCS_GRAYSCALE
                              : components == 3 ? JCS_RGB
                              : components == 4 ? JCS_CMYK
                                                : JCS_UNKNOWN;
  // A scan holds at most four components: past that, one scan each.
  jpeg_scan_info scans[MAX_COMPONENTS];
  return testsupport::EncodeJpeg(
      width, height, components, space,
      [components](int x, int y, int c) { return (x * components + c) * 7 + y * 3; },
      [&](jpeg_compress_struct& info) {
        if (components <= 4) return;
        for (int c = 0; c < components; ++c) scans[c] = {1, {c}, 0, 63, 0, 0};
        info.scan_info = scans;
        info.num_scans = components;
      });
}

inline const std::string& Thumbnail() {
  static const std::string jpeg = Jpeg(192, 144);
  return jpeg;
}

struct Upload {
  std::string name = "Rose corner";
  std::string author = "Ann";
  std::string playerId = kPlayerId;
  std::string save = GardenFile("Rose corner");
  std::string thumbText = base64_enc(Thumbnail(), 1);
  std::string host = "gallery.test";
  std::string boundary = "Q3wErTzUiOp0aSdFgHjK12";  // the 22 drawn characters
};

// The upload request's lines as the game fills them: header, the five
// parts, the closing delimiter (sent with "--"), two empty lines.
inline std::vector<std::string> UploadLines(const Upload& u) {
  const std::string delimiter = "------------" + u.boundary;
  std::vector<std::string> lines = {
      std::string("POST ") + gallery::kUploadPath + " HTTP/1.1",
      "User-Agent: Floravia",
      "Host: " + u.host,
      "Accept: text/html, image/png, image/jpeg, image/gif, image/x-xbitmap, */*",
      "Accept-Language: de, en",
      "Accept-Charset: windows-1252;q=1.0, utf-8;q=1.0, utf-16;q=1.0, iso-8859-1;q=0.6, *;q=0.1",
      "Accept-Encoding: deflate, gzip, x-gzip, identity, *;q=0",
      std::string("Referer: ") + kReferer,
      "Connection: Keep-Alive, TE",
      "TE: deflate, gzip, chunked, identity, trailers",
      "Content-length: ?",
      "Content-Type: multipart/form-data; boundary=" + delimiter.substr(2),
      ""};
  const std::pair<const char*, const std::string*> parts[] = {{"name", &u.name},
                                                              {"autor", &u.author},
                                                              {"csum", &u.playerId},
                                                              {"save", &u.save},
                                                              {"thumb", &u.thumbText}};
  for (const auto& [field, value] : parts) {
    lines.push_back(delimiter);
    lines.push_back(std::string("Content-Disposition: form-data; name=\"") + field + "\"");
    lines.push_back("");
    lines.push_back(*value);
  }
  lines.push_back(delimiter);
  std::size_t n = 0;
  for (std::size_t i = 12; i < lines.size(); ++i) n += lines[i].size() + 2;
  lines[10] = "Content-length: " + std::to_string(n);
  lines.back() += "--";
  lines.push_back("");
  lines.push_back("");
  return lines;
}

inline std::string UploadBytes(const Upload& u) {
  std::string bytes;
  for (const std::string& line : UploadLines(u)) bytes += line + "\r\n";
  return bytes;
}

inline std::string StatusLine(const std::string& response) {
  return response.substr(0, response.find("\r\n"));
}

// 200 from "HTTP/1.1 200 OK"; 0 without a status line.
inline int StatusOf(const std::string& response) {
  const std::size_t space = response.find(' ');
  if (response.compare(0, 5, "HTTP/") != 0 || space == std::string::npos) return 0;
  return std::atoi(response.c_str() + space + 1);
}

// From 127.0.0.1, or from another loopback address (Linux answers all of
// 127.0.0.0/8) to stand for another client.
inline int Connect(int port, const char* from = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// One whole answer: up to its Content-Length, or to the close; what came
// when the time runs out.
inline std::string ReadAnswer(int fd, int timeoutMs = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string answer;
  char buf[4096];
  for (;;) {
    const std::size_t head = answer.find("\r\n\r\n");
    if (head != std::string::npos) {
      const std::size_t at = answer.find("Content-Length: ");
      if (at != std::string::npos && at < head &&
          answer.size() >= head + 4 + std::stoul(answer.substr(at + 16))) {
        return answer;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return answer;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return answer;
    answer.append(buf, static_cast<std::size_t>(n));
  }
}

// Sends bytes on a new connection and reads one answer.
inline std::string Exchange(int port, const std::string& bytes, int timeoutMs = 5000,
                            const char* from = nullptr) {
  const int fd = Connect(port, from);
  if (fd < 0) return {};
  SendAll(fd, bytes);
  std::string answer = ReadAnswer(fd, timeoutMs);
  ::close(fd);
  return answer;
}

struct ServerFixture : testing::Test {
  std::string dataDir;
  gallery::ServerConfig config;
  std::unique_ptr<gallery::SqliteStore> store;
  std::unique_ptr<gallery::GalleryServer> server;
  std::thread serving;

  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    dataDir = testsupport::MakeTempDir() + "gallery";
    // Every request comes from 127.0.0.1: the tests of the per-address
    // limits set their own.
    config.limits.uploadsPerMinute = 0;
    config.limits.countsPerMinute = 0;
  }
  void TearDown() override { Stop(); }

  // Tests change the config first, then start.
  void Start() {
    std::string error;
    store = gallery::SqliteStore::Open(dataDir, error);
    ASSERT_TRUE(store) << error;
    server = std::make_unique<gallery::GalleryServer>(*store, config);
    ASSERT_TRUE(server->Bind(error)) << error;
    serving = std::thread([this] { server->Serve(); });
  }
  void Stop() {
    if (server) server->Stop();
    if (serving.joinable()) serving.join();
    server.reset();
    store.reset();
  }

  int Port() const { return server->Port(); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }

  // The game's own GET, as every gallery request but the upload goes out.
  plat::HttpResponse Get(const std::string& pathAndQuery) const {
    return plat::HttpGet(Host() + pathAndQuery);
  }

  int Send(const Upload& u, const char* from = nullptr) {
    return StatusOf(Exchange(Port(), UploadBytes(u), 5000, from));
  }

  std::int64_t Gardens() { return store->Count().value_or(-1); }

  std::string Page(int page, const std::string& sort = "date", const std::string& rated = "1",
                   const std::string& csum = "0") {
    return Get(std::string(gallery::kListPath) + "?page=" + std::to_string(page) + "&sort=" + sort +
               "&rated=" + rated + "&csum=" + csum)
        .body;
  }
};

// The answer's lines, without their LF.
inline std::vector<std::string> Lines(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < body.size()) {
    std::size_t to = body.find('\n', from);
    if (to == std::string::npos) to = body.size();
    lines.push_back(body.substr(from, to - from));
    from = to + 1;
  }
  return lines;
}

// The entry line's pieces, split as the game splits them.
inline std::vector<std::string> Pieces(const std::string& line) { return Explode(line, "&"); }

}  // namespace servertest
