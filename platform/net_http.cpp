#include <curl/curl.h>

#include <chrono>
#include <mutex>

#include "platform/net.h"

namespace plat {
namespace {

NetLimits gLimits;

using Clock = std::chrono::steady_clock;

struct Download {
  std::string body;
  std::size_t cap = 0;
  std::chrono::milliseconds silence{0};
  Clock::time_point lastByte = Clock::now();
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* download = static_cast<Download*>(user);
  std::size_t bytes = size * count;
  download->lastByte = Clock::now();
  if (download->body.size() + bytes > download->cap) return 0;  // libcurl stops: write error
  download->body.append(data, bytes);
  return bytes;
}

std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Download*>(user)->lastByte = Clock::now();
  return size * count;
}

// Called about once a second while nothing comes: gives up on a silent server.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* download = static_cast<Download*>(user);
  return Clock::now() - download->lastByte > download->silence ? 1 : 0;
}

}  // namespace

void SetNetLimits(const NetLimits& limits) { gLimits = limits; }
const NetLimits& CurrentNetLimits() { return gLimits; }

HttpResponse HttpGet(const std::string& address) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  auto slash = address.find('/');
  std::string host = address.substr(0, slash);
  std::string path = slash == std::string::npos ? "/" : address.substr(slash);
  HttpResponse response;
  if (host.empty()) return response;

  CURL* curl = curl_easy_init();
  if (!curl) return response;
  Download download;
  download.cap = gLimits.maxBody;
  download.silence = std::chrono::milliseconds(gLimits.silentMs);
  download.lastByte = Clock::now();
  std::string url = "http://" + host + "/";
  std::string hostLine = "Host: " + host;
  // Exactly the request line and Host: no Accept, no User-Agent.
  curl_slist* headers = curl_slist_append(nullptr, hostLine.c_str());
  headers = curl_slist_append(headers, "Accept:");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, path.c_str());  // sent as it stands
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // straight to the host
  curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(gLimits.connectMs));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(gLimits.maxBody));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &download);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &download);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);

  // The answer runs to the close: a server that closes without a byte gave
  // an empty one, and one that closes short of its length gave what it sent.
  if (result == CURLE_OK || result == CURLE_GOT_NOTHING || result == CURLE_PARTIAL_FILE) {
    response.ok = true;
    response.status = static_cast<int>(status);
    response.body = std::move(download.body);
  }
  return response;
}

}  // namespace plat
