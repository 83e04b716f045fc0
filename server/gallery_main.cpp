// floravia-gallery: a gallery server for the game's online gallery.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/gallery_server.h"
#include "server/sqlite_store.h"

namespace {

// Printed to stdout for --help, and to stderr after a usage error.
const char kUsage[] =
    "usage: floravia-gallery --port N --data DIR [options]\n"
    "       floravia-gallery --data DIR --backup DEST\n"
    "  --port N          TCP port to listen on\n"
    "  --data DIR        folder of the database and the gardens' files (made when missing)\n"
    "  --backup DEST     copy the gallery in DIR into DEST (a new or empty folder) and exit;\n"
    "                    safe while a server serves DIR (a plain copy of DIR is not)\n"
    "  --bind ADDR       address to listen on (default 127.0.0.1)\n"
    "  --public-host H   host[:port] the game fetches thumbnails and gardens from\n"
    "                    (default: the Host line of each page request)\n"
    "  --trusted-proxy ADDR  the reverse proxy in front: from it, the last address of\n"
    "                    X-Forwarded-For is the client's (default: none)\n"
    "  --uploads-per-minute N  uploads one address may send a minute (default 10, 0: any)\n"
    "  --counts-per-minute N   pings, and votes apart, one address may send a minute\n"
    "                    (default 60, 0: any)\n"
    "  --connections N   connections open at once (default 2000)\n"
    "  --connections-per-address N  connections open at once from one address\n"
    "                    (default 32; not behind a trusted proxy)\n";

// Exit status 0 for help, 2 for a usage error.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "floravia-gallery: %s\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

// The whole text must be the number: "80x" fails the check on *end, and "" fails the empty check.
// A value too large for long saturates in strtol and then fails the range.
bool Number(const std::string& text, long least, long most, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < least || v > most) return false;
  out = static_cast<int>(v);
  return true;
}

// Each connection is a descriptor: take what the system allows, and keep
// the connection limit under it with room for the database's own.
void FitConnections(int& connections) {
  rlimit files{};
  // When the limit can't be read, connections is left as it is.
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  // Raises the soft limit to the hard one. The second getrlimit shows what actually holds if
  // setrlimit failed.
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  // Capped at 2^20 so that an unlimited hard limit still gives a finite room, with 300 descriptors
  // kept aside. With a limit of 1024 the room is 724, so the default 2000 becomes 724.
  const long room = static_cast<long>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 300;
  if (connections > room) {
    // Never below 16, even when the room is smaller or negative.
    connections = static_cast<int>(std::max(16L, room));
    std::fprintf(stderr, "floravia-gallery: at most %d connections (open-file limit)\n",
                 connections);
  }
}

// A copy of the gallery beside the server that may be serving it: no port,
// no lock of the folder.
int Backup(const std::string& dataDir, const std::string& dest) {
  const auto start = std::chrono::steady_clock::now();
  gallery::BackupFigures copied;
  std::string error;
  if (!gallery::SqliteStore::Backup(dataDir, dest, copied, error)) {
    std::fprintf(stderr, "floravia-gallery: backup failed: %s\n", error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // MB here means 10^6 bytes.
  std::printf(
      "floravia-gallery: backed up %s into %s in %.1f s: %lld gardens, the database (%.1f MB) "
      "and the gardens' %lld files (%.1f MB)\n",
      dataDir.c_str(), dest.c_str(), seconds, static_cast<long long>(copied.gardens),
      static_cast<double>(copied.databaseBytes) / 1e6, static_cast<long long>(copied.files),
      static_cast<double>(copied.fileBytes) / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  gallery::ServerConfig config;
  gallery::ServerLimits& limits = config.limits;
  std::string dataDir;
  std::string backupDir;
  bool havePort = false;
  int options = 0;
  // Every option takes a value, so options counts option-and-value pairs while i steps twice for
  // each pair.
  for (int i = 1; i < argc; ++i, ++options) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    // A trailing option with no value is refused before argv is read past its end.
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      if (!Number(value, 1, 65535, config.port)) return Usage("bad port");
      havePort = true;
    } else if (arg == "--data") {
      dataDir = value;
    } else if (arg == "--backup") {
      if (value.empty()) return Usage("no backup folder given");
      backupDir = value;
    } else if (arg == "--bind") {
      config.bind = value;
    } else if (arg == "--public-host") {
      if (!gallery::IsHostAndPort(value)) return Usage("bad public host");
      config.publicHost = value;
    } else if (arg == "--trusted-proxy") {
      // AddressKey accepts only a literal IPv4 or IPv6 address, so a host name is refused here.
      if (!gallery::AddressKey(value)) return Usage("the trusted proxy is an IP address");
      config.trustedProxy = value;
    } else if (arg == "--uploads-per-minute") {
      if (!Number(value, 0, 1000000, limits.uploadsPerMinute)) return Usage("bad upload limit");
    } else if (arg == "--counts-per-minute") {
      if (!Number(value, 0, 1000000, limits.countsPerMinute)) return Usage("bad count limit");
    } else if (arg == "--connections") {
      // Accepted from 1 upward here; FitConnections may lower it afterwards.
      if (!Number(value, 1, 1000000, limits.connections)) return Usage("bad connection limit");
    } else if (arg == "--connections-per-address") {
      if (!Number(value, 1, 1000000, limits.connectionsPerAddress)) {
        return Usage("bad connection limit");
      }
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!backupDir.empty()) {
    // Exactly two pairs, --data and --backup. Any other option, or either of these given twice,
    // refuses the run.
    if (dataDir.empty() || options != 2) return Usage("--backup takes --data and nothing else");
    return Backup(dataDir, backupDir);
  }
  if (!havePort || dataDir.empty()) return Usage("--port and --data are needed");
  // Empty when the running libmicrohttpd has the version the server was built against. Otherwise
  // the text explains the difference and the server does not start.
  const std::string mismatch = gallery::EngineMismatch();
  if (!mismatch.empty()) {
    std::fprintf(stderr, "floravia-gallery: %s; not starting\n", mismatch.c_str());
    return 1;
  }
  // Runs before the store opens, so the raised limit covers the store's descriptors as well.
  FitConnections(limits.connections);

  // The serving threads inherit this mask: only the main thread takes the
  // stop signals. A client gone mid-answer must not end the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  // Opening may succeed read-only; the server still starts and serves pages and files.
  auto store = gallery::SqliteStore::Open(dataDir, error);
  if (!store) {
    std::fprintf(stderr, "floravia-gallery: %s\n", error.c_str());
    return 1;
  }
  if (store->ReadOnly()) {
    std::fprintf(stderr,
                 "floravia-gallery: READ-ONLY: %s; the pages and files are served, uploads, "
                 "pings and votes refused (503) until a restart that can write\n",
                 store->ReadOnlyReason().c_str());
  }
  // The server holds a reference to *store. Locals are destroyed in reverse order, so the server
  // goes before the store.
  gallery::GalleryServer server(*store, config);
  if (!server.Bind(error)) {
    std::fprintf(stderr, "floravia-gallery: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "floravia-gallery: serving %s on %s:%d\n", dataDir.c_str(),
               config.bind.c_str(), server.Port());
  // An engine that can't start ends the process rather than leave it
  // looking alive: its thread wakes the wait for a stop signal.
  std::atomic<bool> served{true};
  // Serve blocks until Stop. Both captured references stay valid because the thread is joined
  // before main returns.
  std::thread serving([&server, &served] {
    if (!server.Serve()) {
      served = false;
      ::kill(::getpid(), SIGTERM);
    }
  });
  // SIGINT and SIGTERM are blocked in every thread, so they arrive only through this sigwait,
  // including the SIGTERM the serving thread sends itself.
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // served is false only when the engine failed: then there is no stop message, and the exit
  // status is 1.
  if (served) std::fprintf(stderr, "floravia-gallery: %s, stopping\n", strsignal(signal));
  // Stop ends Serve's wait. The join then waits for its drain of up to two seconds and for the
  // loops to end.
  server.Stop();
  serving.join();
  return served ? 0 : 1;
}
