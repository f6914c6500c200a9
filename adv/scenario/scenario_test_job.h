#pragma once
// ScenarioTestJob: the test mode's per-frame job. It watches the two keys of the mode (Escape
// ends the mode, the middle button only stops the running block; both ask the run to "quit" on
// release) and polls the test channel, handing each complete block to the main window as a
// copy-data message so that the scenario's window callback receives it.
//
// It points back at its scenario without a reference: the test mode detaches it before it ends,
// and Disconnect cuts the link for a job still queued for removal.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/jobs/job.h"
#include "platform/test_channel.h"

class KivoScenario;

// The record a copy-data message points at: a data word (not looked at), the length and the bytes.
struct KivoCopyData {
  std::uintptr_t data = 0;
  std::uint32_t size = 0;
  const void* bytes = nullptr;
};

enum : std::int32_t {
  KIVO_TEST_END_KEY = 27,   // Escape
  KIVO_TEST_STOP_KEY = 4,   // the middle button
};

class ScenarioTestJob final : public KivoJob {
 public:
  explicit ScenarioTestJob(KivoScenario* scenario) : scenario_(scenario) {}

  HRESULT Update() override;
  void Disconnect() { scenario_ = nullptr; }
  bool Ended() const { return ended_; }
  // Listens at path; false (no channel, logged) when it cannot. The channel closes with the job
  // or with CloseChannel.
  bool OpenChannel(const std::string& path);
  void CloseChannel() { channel_.Close(); }
  plat::TestChannel& Channel() { return channel_; }

 private:
  void Deliver(const std::string& block);

  KivoScenario* scenario_;
  bool ended_ = false;
  plat::TestChannel channel_;
};
