#pragma once
// The cities the weather panel may show: the host offers them, and the host
// and the panel take no other, wherever a city comes in (a console, the
// operator panel, the panel's own status, a command to the panel).
#include <string>
#include <string_view>
#include <vector>

namespace common {

const std::vector<std::u16string>& weatherCities();
// The whole name as the list holds it (a part of a name is not one).
bool isWeatherCity(std::u16string_view city);

}  // namespace common
