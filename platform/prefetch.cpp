/*
 * Decodes files ahead of use on detached worker threads. One shared lock guards a table of
 * requested paths, a queue of jobs and the worker count. PrefetchFiles adds each new path to both
 * the table and the queue, then starts workers. Work decodes each job outside that lock and hands
 * the result over through the path's Entry. Take removes the path from the table, then either
 * takes back a job no worker has started or waits on the Entry.
 */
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

// One path's outcome, held by both the table and its job. Its own mutex guards finished and
// result, so a worker can publish while the shared lock is free.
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

// Made once and never destroyed: a decoding thread still at work while the
// program ends must not find them gone.
struct Shared {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Entry>> table;
  std::deque<Job> queue;
  int workers = 0;
};
Shared& S() {
  static Shared* shared = new Shared;
  return *shared;
}

bool IsSound(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
}

void Work() {
  for (;;) {
    Job job;
    {
      std::lock_guard<std::mutex> lock(S().mutex);
      if (S().queue.empty()) {
        // The count goes down under the same lock as the empty check. A PrefetchFiles call that
        // queues after this therefore sees one worker fewer and starts another.
        --S().workers;
        return;
      }
      job = std::move(S().queue.front());
      S().queue.pop_front();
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
  std::lock_guard<std::mutex> lock(S().mutex);
  for (const std::string& path : paths) {
    if (S().table.count(path)) continue;
    auto entry = std::make_shared<Entry>();
    S().table[path] = entry;
    S().queue.push_back({path, entry});
  }
  // A few threads: the game's own thread goes on drawing meanwhile.
  const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  // Between one and four threads: 8 reported cores give 4, 2 give 1, and a report of 0 counts as
  // 2, giving 1.
  const int wanted = std::min(4, cores - 1);
  while (S().workers < wanted && S().workers < static_cast<int>(S().queue.size())) {
    ++S().workers;
    std::thread(Work).detach();
  }
}

namespace prefetchi {

bool Take(const std::string& path, std::shared_ptr<void>& result) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().table.find(path);
    if (it == S().table.end()) return false;
    entry = std::move(it->second);
    S().table.erase(it);
    // Not started yet: this thread decodes it now rather than wait.
    auto queued = std::find_if(S().queue.begin(), S().queue.end(),
                               [&](const Job& j) { return j.entry == entry; });
    if (queued != S().queue.end()) {
      S().queue.erase(queued);
      return false;
    }
  }
  // A worker has the job: this blocks until it sets finished, then moves the result out.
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
