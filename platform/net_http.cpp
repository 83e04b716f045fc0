#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/net.h"

namespace plat {
namespace {

NetLimits gLimits;

using Clock = std::chrono::steady_clock;

}  // namespace

void SetNetLimits(const NetLimits& limits) { gLimits = limits; }
const NetLimits& CurrentNetLimits() { return gLimits; }

// One GET on a multi handle of its own, so it only moves while a caller
// pumps it: a page read by lines rests between lines.
struct HttpLines::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;
  std::string target;
  std::string hostLine;

  std::string body;          // received and not yet handed out, from head on
  std::size_t head = 0;      // start of the next line in body
  std::size_t scanned = 0;   // body up to here holds no line end
  std::size_t received = 0;  // body bytes in all
  std::size_t cap = 0;
  bool headerDone = false;
  bool done = false;
  bool failed = false;
  Clock::time_point lastByte = Clock::now();
  std::chrono::milliseconds silence{0};

  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    t->lastByte = Clock::now();
    t->received += bytes;
    if (t->received > t->cap) return 0;  // libcurl stops: write error
    t->body.append(data, bytes);
    return bytes;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    t->lastByte = Clock::now();
    if (bytes <= 2 && bytes > 0 && (data[0] == '\r' || data[0] == '\n')) t->headerDone = true;
    return bytes;
  }

  bool Start(const std::string& address,
             std::size_t maxBody = std::numeric_limits<std::size_t>::max()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto slash = address.find('/');
    std::string host = address.substr(0, slash);
    if (host.empty()) return false;
    target = slash == std::string::npos ? "/" : address.substr(slash);
    url = "http://" + host + "/";
    hostLine = "Host: " + host;
    cap = std::min(gLimits.maxBody, maxBody);
    silence = std::chrono::milliseconds(gLimits.silentMs);

    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) return false;
    // Exactly the request line and Host: no Accept, no User-Agent.
    headers = curl_slist_append(nullptr, hostLine.c_str());
    headers = curl_slist_append(headers, "Accept:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());  // sent as it stands
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // straight to the host
    curl_easy_setopt(easy, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(gLimits.connectMs));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    lastByte = Clock::now();
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
  }

  void Finish(CURLcode result) {
    done = true;
    // An answer closed without a byte is an empty one, and so is one closed
    // inside its header: the body is what follows the header. A body cut
    // short of its length or its last chunk is a failure (PARTIAL_FILE).
    failed = !(result == CURLE_OK || result == CURLE_GOT_NOTHING ||
               (result == CURLE_PARTIAL_FILE && !headerDone));
  }

  // Moves the transfer on until ready() holds, it ends, or the deadline or
  // the silence limit passes (a failure). Waits for the network at most
  // pollMs at a time, so ready() is asked at least that often.
  template <typename Ready>
  void Pump(Clock::time_point deadline, Ready ready, int pollMs = 1000) {
    while (!done && !ready()) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) Finish(message->data.result);
      }
      if (done || ready()) return;
      auto now = Clock::now();
      auto quietUntil = lastByte + silence;
      auto until = std::min(deadline, quietUntil);
      if (now >= until) {
        done = true;
        failed = true;
        return;
      }
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait, pollMs)),
                      nullptr);
    }
  }

  // End of the next line in body (LF or NUL), or npos.
  std::size_t LineEnd() {
    for (std::size_t i = std::max(head, scanned); i < body.size(); ++i) {
      if (body[i] == '\n' || body[i] == '\0') return i;
    }
    scanned = body.size();
    return std::string::npos;
  }

  // body[head, end) without its CRs, then past it.
  std::string TakeLine(std::size_t end, std::size_t next) {
    std::string line;
    line.reserve(end - head);
    for (std::size_t i = head; i < end; ++i) {
      if (body[i] != '\r') line += body[i];
    }
    head = next;
    if (head > 65536 && head > body.size() / 2) {  // keep the scan linear and the buffer small
      body.erase(0, head);
      scanned = scanned > head ? scanned - head : 0;
      head = 0;
    }
    return line;
  }
};

HttpLines::HttpLines() = default;
HttpLines::~HttpLines() = default;

bool HttpLines::Open(const std::string& address) {
  transfer_ = std::make_unique<Transfer>();
  if (!transfer_->Start(address)) {
    transfer_->done = transfer_->failed = true;
    return false;
  }
  Transfer& t = *transfer_;
  t.Pump(Clock::now() + std::chrono::milliseconds(gLimits.lineMs), [&t] { return t.headerDone; });
  return t.headerDone || !t.failed;
}

std::optional<std::string> HttpLines::ReadLine(const std::function<bool()>& stop) {
  stopped_ = false;
  if (!transfer_) return std::nullopt;
  Transfer& t = *transfer_;
  t.lastByte = Clock::now();  // only the wait inside this call counts
  std::size_t end = std::string::npos;
  bool moved = false;  // stop is asked only once the transfer has moved
  t.Pump(
      Clock::now() + std::chrono::milliseconds(gLimits.lineMs),
      [&] {
        if ((end = t.LineEnd()) != std::string::npos) return true;
        if (!stop || !std::exchange(moved, true)) return false;
        return stopped_ = stop();
      },
      stop ? 50 : 1000);
  if (stopped_ && !t.done) return std::nullopt;
  stopped_ = false;
  if (end == std::string::npos) end = t.LineEnd();
  if (end != std::string::npos) return t.TakeLine(end, end + 1);
  // No line end: the body is over, or the request failed.
  if (!t.done || t.failed || t.head >= t.body.size()) return std::nullopt;
  return t.TakeLine(t.body.size(), t.body.size());
}

bool HttpLines::Failed() const { return !transfer_ || transfer_->failed; }

int HttpLines::Status() const {
  long status = 0;
  if (transfer_ && transfer_->easy)
    curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int>(status);
}

void HttpLines::Close() { transfer_.reset(); }

HttpResponse HttpGet(const std::string& address, std::size_t maxBody) {
  HttpResponse response;
  HttpLines::Transfer t;
  if (!t.Start(address, maxBody)) return response;
  t.Pump(Clock::now() + std::chrono::milliseconds(gLimits.requestMs), [] { return false; });
  if (t.failed) return response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  response.ok = true;
  response.status = static_cast<int>(status);
  response.body = std::move(t.body);
  return response;
}

}  // namespace plat
