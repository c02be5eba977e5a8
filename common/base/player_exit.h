#pragma once
// How a player tells the host, which started it, that the request itself
// cannot be shown (a file that does not open, a document that does not
// convert): starting it again would end the same way, so the host shows why
// instead of trying again.
namespace common {

constexpr int kExitCannotShow = 65;

}  // namespace common
