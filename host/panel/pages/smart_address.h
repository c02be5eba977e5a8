#pragma once
// The web page's "smart address": what an operator types becomes an address
// the browser opens. A local file or drive path and an address that already
// says http or https stay as typed; anything else is opened over https, and a
// bare host name gains "www." unless it is an IPv4 address or localhost,
// which have no such name.
#include <string>

namespace panel {

std::u16string smartAddress(const std::u16string& typed);

}  // namespace panel
