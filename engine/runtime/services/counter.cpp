/*
 * Steps the base counter once per frame from the millisecond clock. A stopwatch then follows that
 * counter's value, so it moves only when the base counter is updated.
 */
#include "engine/runtime/services/counter.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "platform/clock.h"

HRESULT KivoCounter::Init(std::int32_t start) {
  value_ = start;
  firstUpdate_ = true;
  delta_ = 0;
  paused_ = false;
  return S_OK;
}

std::uint32_t KivoCounter::Update() {
  const std::uint32_t now = plat::TimeMs();
  if (firstUpdate_) {
    delta_ = 0;
    firstUpdate_ = false;
  } else {
    // For example, lastTime_ 0xFFFFFFFE and now 5 give a delta of 7.
    delta_ = static_cast<std::int32_t>(now - lastTime_);  // modulo 2^32: the clock may wrap
  }
  // lastTime_ is still updated while paused, so resuming does not add the paused span.
  if (paused_) delta_ = 0;
  value_ += delta_;
  lastTime_ = now;
  return now;
}

KivoTimeCounter::KivoTimeCounter() {
  IUnknown* base = nullptr;
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng || mng->GetInstance(kivo_id::IID_BaseCounter, &base) < 0 || !base) {
    SystemError("%s", "KivoTimeCounter:ベースとなるカウンターがセットされていません");
    return;
  }
  base_ = static_cast<IKCounter*>(base);
  base->Release();  // the stopwatch keeps a plain pointer; the named instance keeps the counter
  lastBase_ = BaseReading();
}

std::int32_t KivoTimeCounter::BaseReading() const { return base_ ? base_->Get() : lastBase_; }

std::int32_t KivoTimeCounter::Set(std::int32_t value, std::int32_t state) {
  value_ = value;
  state_ = state;
  lastBase_ = BaseReading();
  return lastBase_;
}

std::int32_t KivoTimeCounter::Get() {
  const std::int32_t now = BaseReading();
  if (now != lastBase_) {
    // lastBase_ moves even while paused, so the paused span is dropped rather than added later.
    if (!paused) value_ += now - lastBase_;
    lastBase_ = now;
  }
  return value_;
}
