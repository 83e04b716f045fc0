#include "platform/prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/gfx_internal.h"
#include "platform/prefetch_internal.h"

namespace plat {

namespace {

struct Entry {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::shared_ptr<void> result;
};

struct Job {
  std::string path;
  std::shared_ptr<Entry> entry;
};

std::mutex gMutex;
std::unordered_map<std::string, std::shared_ptr<Entry>> gTable;
std::deque<Job> gQueue;
int gWorkers = 0;

bool IsSound(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
}

void Work() {
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      if (gQueue.empty()) {
        --gWorkers;
        return;
      }
      job = std::move(gQueue.front());
      gQueue.pop_front();
    }
    std::shared_ptr<void> result = IsSound(job.path) ? prefetchi::DecodeSoundOnce(job.path)
                                                     : std::shared_ptr<void>(LoadPixmap(job.path));
    std::lock_guard<std::mutex> lock(job.entry->mutex);
    job.entry->result = std::move(result);
    job.entry->finished = true;
    job.entry->done.notify_all();
  }
}

}  // namespace

void PrefetchFiles(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(gMutex);
  for (const std::string& path : paths) {
    if (gTable.count(path)) continue;
    auto entry = std::make_shared<Entry>();
    gTable[path] = entry;
    gQueue.push_back({path, entry});
  }
  // A few threads: the game's own thread goes on drawing meanwhile.
  const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  const int wanted = std::min(4, cores - 1);
  while (gWorkers < wanted && gWorkers < static_cast<int>(gQueue.size())) {
    ++gWorkers;
    std::thread(Work).detach();
  }
}

namespace prefetchi {

bool Take(const std::string& path, std::shared_ptr<void>& result) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gTable.find(path);
    if (it == gTable.end()) return false;
    entry = std::move(it->second);
    gTable.erase(it);
    // Not started yet: this thread decodes it now rather than wait.
    auto queued =
        std::find_if(gQueue.begin(), gQueue.end(), [&](const Job& j) { return j.entry == entry; });
    if (queued != gQueue.end()) {
      gQueue.erase(queued);
      return false;
    }
  }
  std::unique_lock<std::mutex> lock(entry->mutex);
  entry->done.wait(lock, [&] { return entry->finished; });
  result = std::move(entry->result);
  return true;
}

std::shared_ptr<Pixmap> LoadPixmapAhead(const std::string& path) {
  std::shared_ptr<void> ahead;
  if (Take(path, ahead)) return std::static_pointer_cast<Pixmap>(ahead);
  return LoadPixmap(path);
}

}  // namespace prefetchi

}  // namespace plat
