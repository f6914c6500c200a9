/*
 * Probes the processor once and keeps the decoded feature code. A replaced probe or a new instance
 * clears the stored answer so that the next GetFeatures probes again.
 */
#include "engine/runtime/services/cpuid.h"

#include "platform/process.h"

namespace {

// Feature bits of identification function 1.
constexpr std::uint32_t kEdxCmov = 1u << 15;
constexpr std::uint32_t kEdxMmx = 1u << 23;
constexpr std::uint32_t kEdxSse = 1u << 25;
constexpr std::uint32_t kEdxSse2 = 1u << 26;

KivoCPUID* g_instance = nullptr;
KivoCPUID::Probe g_probe = &plat::CpuFeatureWord;

}  // namespace

// Made by static initialisation, like the accessor slots.
static KivoCPUID g_cpuid;

KivoCPUID::KivoCPUID() { g_instance = this; }
KivoCPUID::~KivoCPUID() {
  if (g_instance == this) g_instance = nullptr;
}

KivoCPUID* KivoCPUID::Instance() { return g_instance; }

void KivoCPUID::SetProbe(Probe probe) {
  g_probe = probe ? probe : &plat::CpuFeatureWord;
  if (g_instance) g_instance->features_ = 0;
}

std::int32_t KivoCPUID::Decode(bool hasCpuid, std::uint32_t edx) {
  if (!hasCpuid) return kNoIdentification;
  if (edx & kEdxMmx) {
    std::int32_t f = kMmx;
    if (edx & kEdxSse) f |= kSse;
    // For example, MMX, SSE and SSE2 bits give 4 | 8 + 16 = 28.
    if (edx & kEdxSse2) f += kSse2;
    return f;
  }
  return (edx & kEdxCmov) ? kNoMmxWithCmov : kNoMmx;
}

std::int32_t KivoCPUID::GetFeatures() {
  // Zero means "not probed yet". Decode never answers zero, because its smallest answer is 1.
  if (features_ != 0) return features_;
  std::uint32_t edx = 0;
  const bool has = g_probe(&edx);
  features_ = Decode(has, edx);
  return features_;
}
