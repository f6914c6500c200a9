#pragma once
// A fixed set of blits and fills over every kernel, run through whatever KivoBg class the current
// interface manager creates. The result is the concatenated destination pixels, so two builds of
// the module can be compared pixel for pixel.
#include <cstdint>
#include <vector>

std::vector<std::uint32_t> RunBlitCorpus();
