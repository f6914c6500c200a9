#pragma once
// The music feeder: one thread that keeps the rings of the streamed pieces full, so that music
// plays on while the main thread is held up (a modal box, a slow load, a window being dragged).
//
// Ownership: the main thread opens a stream, fills its ring once and adds it; from then on only
// the feeder reads the stream's source and writes its ring (the ring keeps one writer). Remove
// waits for a refill under way, after which the stream is the main thread's again and may go.
// The feeder holds no reference of its own, so nothing is ever freed on its thread. A source
// handed to the feeder must not be reachable by any other thread (its own file handle).
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace sound {

class MusicStream;

class MusicFeeder final {
 public:
  MusicFeeder() = default;
  ~MusicFeeder() { Stop(); }
  MusicFeeder(const MusicFeeder&) = delete;
  MusicFeeder& operator=(const MusicFeeder&) = delete;

  // Main thread. Add starts the thread on first use.
  void Add(MusicStream* stream);
  void Remove(MusicStream* stream);
  // Joins the thread; the streams still added are the caller's again.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;  // held by the feeder while it refills
  std::condition_variable wake_;
  std::vector<MusicStream*> streams_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sound
