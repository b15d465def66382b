// Parameter readers for byte and 16-bit values that refuse a value outside
// the target's range instead of keeping its low bits (300 is an error for a
// byte, 40000 for a 16-bit value). Failures set the pending error under the
// plain reader's label ("toplevel.getbyte", "toplevel.getsmallint").
#pragma once

#include <cstdint>

namespace engine {

bool getbyte_checked(uint8_t &value);
bool getsmallint_checked(int16_t &value);

}  // namespace engine
