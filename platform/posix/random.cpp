/*
 * Returns C library pseudo-random values in 0..32767.
 */
#include "platform/random.h"

#include <cstdlib>

namespace plat {

int RandomWord() { return std::rand() & 0x7FFF; }

}  // namespace plat
