#include "modules/sound/music_feeder.h"

#include <algorithm>
#include <array>

#include "modules/sound/music_stream.h"

namespace sound {

namespace {

// Rings hold about 4 s: refilling this often keeps them nearly full even on a loaded machine.
constexpr std::chrono::milliseconds kPeriod(40);

// Feeders still running, stopped by the guard before the module is unmapped (a leaked manager
// must not leave a thread running in unmapped code). A fixed table: nothing to free at unload.
std::mutex g_liveMutex;
std::array<MusicFeeder*, 8> g_live{};

struct UnloadGuard {
  ~UnloadGuard() {
    for (MusicFeeder*& f : g_live) {
      if (f) f->Stop();  // Stop leaves the table itself
    }
  }
} g_guard;

void Track(MusicFeeder* feeder, bool live) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  if (live) {
    auto free = std::find(g_live.begin(), g_live.end(), nullptr);
    if (free != g_live.end()) *free = feeder;
  } else {
    std::replace(g_live.begin(), g_live.end(), feeder, static_cast<MusicFeeder*>(nullptr));
  }
}

}  // namespace

void MusicFeeder::Add(MusicStream* stream) {
  if (!stream) return;
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.push_back(stream);
  if (!thread_.joinable()) {
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    Track(this, true);
  }
}

void MusicFeeder::Remove(MusicStream* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void MusicFeeder::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  Track(this, false);
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.clear();
}

void MusicFeeder::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    for (MusicStream* s : streams_) s->Refill();
    wake_.wait_for(lock, kPeriod, [this] { return stop_; });
  }
}

}  // namespace sound
