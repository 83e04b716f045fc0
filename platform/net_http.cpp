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

// How long a GET's answer, once in, waits for its notice's request to go
// out: the notice is best effort, and its answer is never read.
constexpr auto kNoticeTail = std::chrono::milliseconds(1000);

using Clock = std::chrono::steady_clock;

}  // namespace

void SetNetLimits(const NetLimits& limits) { gLimits = limits; }
const NetLimits& CurrentNetLimits() { return gLimits; }

// One GET (and a notice beside it, if any) on a multi handle of its own, so
// it only moves while a caller pumps it: a page read by lines rests between
// lines.
struct HttpLines::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;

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

  // HttpGetWithNotice: a second GET on the same multi, its answer dropped.
  CURL* notice = nullptr;
  curl_slist* noticeHeaders = nullptr;
  bool noticeOver = false;

  ~Transfer() {
    if (multi && notice) curl_multi_remove_handle(multi, notice);
    if (notice) curl_easy_cleanup(notice);
    curl_slist_free_all(noticeHeaders);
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

  static std::size_t Drop(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
  }

  // The request options every GET has. False for an address without a host.
  static bool SetUpGet(CURL* handle, const std::string& address, curl_slist*& headerList) {
    auto slash = address.find('/');
    std::string host = address.substr(0, slash);
    if (host.empty()) return false;
    std::string path = slash == std::string::npos ? "/" : address.substr(slash);
    // Exactly the request line and Host: no Accept, no User-Agent.
    headerList = curl_slist_append(nullptr, ("Host: " + host).c_str());
    headerList = curl_slist_append(headerList, "Accept:");
    curl_easy_setopt(handle, CURLOPT_URL, ("http://" + host + "/").c_str());
    curl_easy_setopt(handle, CURLOPT_REQUEST_TARGET, path.c_str());  // sent as it stands
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");  // straight to the host
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up during its host-name lookup leaves the lookup's
    // thread to end alone: joining it would hold the window until the
    // resolver answers.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(gLimits.connectMs));
    return true;
  }

  bool Start(const std::string& address,
             std::size_t maxBody = std::numeric_limits<std::size_t>::max()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    cap = std::min(gLimits.maxBody, maxBody);
    silence = std::chrono::milliseconds(gLimits.silentMs);

    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy || !SetUpGet(easy, address, headers)) return false;
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    lastByte = Clock::now();
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
  }

  // Puts the notice on the multi ahead of the GET, so its request goes out
  // first. False when it can't be sent; the GET is left as it was.
  bool AddNotice(const std::string& address) {
    CURL* handle = curl_easy_init();
    if (!handle || !SetUpGet(handle, address, noticeHeaders)) {
      curl_easy_cleanup(handle);
      return false;
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Drop);
    curl_multi_remove_handle(multi, easy);
    if (curl_multi_add_handle(multi, handle) == CURLM_OK) {
      notice = handle;
    } else {
      curl_easy_cleanup(handle);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) Abandon();
    return notice != nullptr;
  }

  // The notice's request has gone out (one write: it is a few dozen
  // bytes), or it ended.
  bool NoticeSent() {
    if (!notice || noticeOver) return true;
    long sent = 0;
    curl_easy_getinfo(notice, CURLINFO_REQUEST_SIZE, &sent);
    return sent > 0;
  }

  void Finish(CURLcode result) {
    done = true;
    // An answer closed without a byte is an empty one, and so is one closed
    // inside its header: the body is what follows the header. A body cut
    // short of its length or its last chunk is a failure (PARTIAL_FILE).
    failed = !(result == CURLE_OK || result == CURLE_GOT_NOTHING ||
               (result == CURLE_PARTIAL_FILE && !headerDone));
  }

  void Perform() {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      if (message->easy_handle == notice) {
        noticeOver = true;
      } else {
        Finish(message->data.result);
      }
    }
  }

  // Moves the transfer on until ready() holds, it ends, or the deadline or
  // the silence limit passes (a failure). Each time the network has moved
  // and neither holds, stop is asked; true ends the wait (returned) and
  // leaves the transfer as it is.
  template <typename Ready>
  bool Pump(Clock::time_point deadline, Ready ready, const NetStop& stop = nullptr) {
    const int pollMs = stop ? kNetStopAskMs : 1000;
    while (!done && !ready()) {
      Perform();
      if (done || ready()) return false;
      auto now = Clock::now();
      auto quietUntil = lastByte + silence;
      auto until = std::min(deadline, quietUntil);
      if (now >= until) {
        done = true;
        failed = true;
        return false;
      }
      if (stop && stop()) return true;
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait, pollMs)),
                      nullptr);
    }
    return false;
  }

  // After the GET: only until the notice's request is out, within the
  // deadline and a short tail.
  void SendNotice(Clock::time_point deadline, const NetStop& stop) {
    deadline = std::min(deadline, Clock::now() + kNoticeTail);
    for (Perform(); !NoticeSent() && Clock::now() < deadline; Perform()) {
      if (stop && stop()) return;
      curl_multi_poll(multi, nullptr, 0, kNetStopAskMs, nullptr);
    }
  }

  // Gives up the wait as at a passed limit.
  void Abandon() { done = failed = true; }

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

bool HttpLines::Open(const std::string& address, const NetStop& stop) {
  transfer_ = std::make_unique<Transfer>();
  if (!transfer_->Start(address)) {
    transfer_->Abandon();
    return false;
  }
  Transfer& t = *transfer_;
  const auto headerIn = [&t] { return t.headerDone; };
  if (t.Pump(Clock::now() + std::chrono::milliseconds(gLimits.lineMs), headerIn, stop)) {
    t.Abandon();
  }
  return t.headerDone || !t.failed;
}

std::optional<std::string> HttpLines::ReadLine(const NetStop& stop) {
  stopped_ = false;
  if (!transfer_) return std::nullopt;
  Transfer& t = *transfer_;
  t.lastByte = Clock::now();  // only the wait inside this call counts
  std::size_t end = std::string::npos;
  const auto lineIn = [&] { return (end = t.LineEnd()) != std::string::npos; };
  stopped_ = t.Pump(Clock::now() + std::chrono::milliseconds(gLimits.lineMs), lineIn, stop);
  if (stopped_) return std::nullopt;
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

HttpResponse HttpGet(const std::string& address, const NetStop& stop, std::size_t maxBody) {
  return HttpGetWithNotice(address, "", stop, maxBody);
}

HttpResponse HttpGetWithNotice(const std::string& address, const std::string& notice,
                               const NetStop& stop, std::size_t maxBody) {
  HttpResponse response;
  HttpLines::Transfer t;
  if (!t.Start(address, maxBody)) return response;
  if (!notice.empty()) t.AddNotice(notice);
  const auto deadline = Clock::now() + std::chrono::milliseconds(gLimits.requestMs);
  const auto whole = [] { return false; };  // only the end will do
  if (t.Pump(deadline, whole, stop)) return response;
  t.SendNotice(deadline, stop);
  if (t.failed) return response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  response.ok = true;
  response.status = static_cast<int>(status);
  response.body = std::move(t.body);
  return response;
}

}  // namespace plat
