#include "platform/number_text.h"

#include <locale.h>
#include <stdlib.h>

namespace plat {

double ParseDoubleC(const char* text) {
  if (!text) return 0;
  // Made once and never freed: the locale object outlives every caller.
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return c ? strtod_l(text, nullptr, c) : strtod(text, nullptr);
}

}  // namespace plat
