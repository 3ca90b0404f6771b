/// Keeps out of the module the states that would poison or overrun it.
#pragma once

#include <zdsp_bv3.nanopb.h>

namespace zdsp::bv3 {

/// Every float is finite, and every enabled filter has an order from 0 to 8.
bool is_valid(const zdsp_bv3_state& state);

} // namespace zdsp::bv3
