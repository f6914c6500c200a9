#pragma once
// The processor-feature probe that chooses the blitting module: 1 no identification instruction,
// 2/3 no MMX (3 with conditional moves), 4 MMX, +8 SSE, +16 SSE2.
#include <cstdint>

#include "engine/runtime/object/kivo_object.h"

class KivoCPUID : public KivoObject {
 public:
  // Reads the feature word of identification function 1; false when there is no such instruction.
  using Probe = bool (*)(std::uint32_t* edx);

  // GetFeatures answers one of the first four, plus kSse and kSse2 when MMX is there.
  static constexpr std::int32_t kNoIdentification = 1;
  static constexpr std::int32_t kNoMmx = 2;
  static constexpr std::int32_t kNoMmxWithCmov = 3;
  static constexpr std::int32_t kMmx = 4;
  static constexpr std::int32_t kSse = 8;
  static constexpr std::int32_t kSse2 = 16;

  KivoCPUID();
  ~KivoCPUID() override;

  std::int32_t GetFeatures();

  // The one instance made at start.
  static KivoCPUID* Instance();
  // Tests replace the probe (and forget the stored answer); null restores the processor's.
  static void SetProbe(Probe probe);
  static std::int32_t Decode(bool hasCpuid, std::uint32_t edx);

 private:
  std::int32_t features_ = 0;
};
