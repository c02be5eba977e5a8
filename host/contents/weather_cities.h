#pragma once
// The cities the weather panel may be switched to.
#include <string>
#include <vector>

namespace contents {

const std::vector<std::u16string>& weatherCities();

}  // namespace contents
