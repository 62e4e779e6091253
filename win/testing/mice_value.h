// The "Mice" value of the real settings key, as the options window writes it, for the tests of the programs
// that read it.
#pragma once

#include <string>
#include <vector>

namespace kiv::win::testing {

// Wine's virtual HID mouse, whose reports X pointer events become.
inline constexpr char kWineMouseId[] = "VID_845E&PID_0001";

// Writes the ids as REG_MULTI_SZ, each with its terminator and the empty string after the last; no ids
// deletes the value. False when the registry refused.
bool writeMiceValue(const std::vector<std::string>& ids);

}  // namespace kiv::win::testing
