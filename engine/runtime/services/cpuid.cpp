#include "engine/runtime/services/cpuid.h"

#include "platform/process.h"

namespace {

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
  if (!hasCpuid) return 1;
  if (edx & (1u << 23)) {
    std::int32_t f = 4;
    if (edx & (1u << 25)) f = 12;
    if (edx & (1u << 26)) f += 16;
    return f;
  }
  return (edx & (1u << 15)) ? 3 : 2;
}

std::int32_t KivoCPUID::GetFeatures() {
  if (features_ != 0) return features_;
  std::uint32_t edx = 0;
  const bool has = g_probe(&edx);
  features_ = Decode(has, edx);
  return features_;
}
