/*
 * A mutex-guarded queue carries ids from release to whoever calls drain, while the atomic flag
 * lets release return without locking when nobody listens.
 */
#include "engine/render/gpu_release.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace eng::gpu {
namespace {
std::atomic<std::uint64_t> gNext{1};
std::atomic<bool> gListening{false};
std::mutex gMutex;
std::vector<Released> gQueue;
}  // namespace

std::uint64_t nextId() { return gNext.fetch_add(1); }

void release(Kind kind, std::uint64_t id) {
  if (!gListening.load()) return;
  std::lock_guard lock(gMutex);
  gQueue.push_back({kind, id});
}

std::vector<Released> drain() {
  std::lock_guard lock(gMutex);
  // Swapping in an empty vector leaves the caller owning the batch, outside the lock.
  return std::exchange(gQueue, {});
}

void setListening(bool on) {
  gListening.store(on);
  if (!on) {
    std::lock_guard lock(gMutex);
    gQueue.clear();
  }
}

}  // namespace eng::gpu
