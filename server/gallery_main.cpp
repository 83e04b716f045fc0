// floravia-gallery: a gallery server for the game's online gallery.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/gallery_server.h"
#include "server/sqlite_store.h"

namespace {

const char kUsage[] =
    "usage: floravia-gallery --port N --data DIR [--bind ADDR] [--public-host HOST[:PORT]]\n"
    "  --port N          TCP port to listen on\n"
    "  --data DIR        folder of the database and the gardens' files (made when missing)\n"
    "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
    "  --public-host H   host[:port] the game fetches thumbnails and gardens from\n"
    "                    (default: the Host line of each page request)\n";

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "floravia-gallery: %s\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  gallery::ServerConfig config;
  std::string dataDir;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 1 || port > 65535) return Usage("bad port");
      config.port = static_cast<int>(port);
      havePort = true;
    } else if (arg == "--data") {
      dataDir = value;
    } else if (arg == "--bind") {
      config.bind = value;
    } else if (arg == "--public-host") {
      if (!gallery::IsHostAndPort(value)) return Usage("bad public host");
      config.publicHost = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!havePort || dataDir.empty()) return Usage("--port and --data are needed");

  // The serving threads inherit this mask: only the main thread takes the
  // stop signals. A client gone mid-answer must not end the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  auto store = gallery::SqliteStore::Open(dataDir, error);
  if (!store) {
    std::fprintf(stderr, "floravia-gallery: %s\n", error.c_str());
    return 1;
  }
  gallery::GalleryServer server(*store, config);
  if (!server.Bind(error)) {
    std::fprintf(stderr, "floravia-gallery: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "floravia-gallery: serving %s on %s:%d\n", dataDir.c_str(),
               config.bind.c_str(), server.Port());
  std::thread serving([&server] { server.Serve(); });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "floravia-gallery: %s, stopping\n", strsignal(signal));
  server.Stop();
  serving.join();
  return 0;
}
