#pragma once
// ScenarioSystemJob: the scenario's per-frame job in the root job's tree. It turns the keyboard
// and the system flags into the skip level, applies the three configured volumes and glides the
// cursor to a newly focused widget when the player asked for it.
//
// It points back at its scenario without a reference: the scenario cuts the link (Disconnect)
// before it lets the job go, so a job still queued for removal never reads a freed scenario.
#include <cstdint>

#include "engine/runtime/jobs/job.h"

class KivoScenario;

// Logical keys of the scenario, bound by the scenario's key configuration.
enum : std::int32_t {
  KIVO_SKEY_ADVANCE = 0x10000010,
  KIVO_SKEY_FAST = 0x10000011,
  KIVO_SKEY_MESSAGE_SKIP = 0x10000012,
  KIVO_SKEY_SYSTEM_MENU = 0x10000013,
  KIVO_SKEY_HISTORY = 0x10000014,
  KIVO_SKEY_HISTORY_BACK = 0x10000015,
  KIVO_SKEY_HISTORY_FORWARD = 0x10000016,
  KIVO_SKEY_WINDOW_HIDE = 0x10000017,
  KIVO_SKEY_SKIP_TO_MENU = 0x10000018,
  KIVO_SKEY_AUTO_PLAY = 0x10000019,
  KIVO_SKEY_MUTE_SWITCH = 0x1000001a,
  KIVO_SKEY_CANCEL = 0x10000020,
};

class ScenarioSystemJob final : public KivoJob {
 public:
  explicit ScenarioSystemJob(KivoScenario* scenario) : scenario_(scenario) {}

  HRESULT Update() override;
  // After this the job does nothing.
  void Disconnect() { scenario_ = nullptr; }

 private:
  std::int32_t SkipLevel(IKJob* focus);
  void ApplyVolumes();
  void FollowFocus(IKJob* focus);

  KivoScenario* scenario_;
  IKJob* lastFocus_ = nullptr;  // compared only, never used
};
