/*
 * Checks how a hardware address turns into text and into a number, and which card or address the
 * platform lookups pick. The conversion cases are pure data and run anywhere. The others ask the
 * kernel about real interfaces, so they skip themselves unless WALL_IN_NETNS is "1". The veth
 * addresses are known only at run time, so expected values for them are read from the ip tool and
 * brought into macText's form.
 */
#include "platform/localid.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/row_name.h"

namespace {

struct MacCase {
    const char* name;
    platform::MacAddress mac;
    const char* text;
    // The first byte of the address is the lowest byte of the number: 02-00-00-00-00-01 gives 0x02
    // plus 0x01 shifted left by 40 bits, which is 0x010000000002.
    uint64_t id;
};

class MacConversions : public ::testing::TestWithParam<MacCase> {};

TEST_P(MacConversions, GiveTextAndLocalId) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::macText(c.mac), c.text);
    EXPECT_EQ(platform::localIdFromMac(c.mac), c.id);
}

// Rows with six different bytes expose a swapped order, which AllOnes and AllZeros cannot.
// MixedDigits has a digit and a letter in each byte and fixes upper case with leading zeros, as in
// 0A.
INSTANTIATE_TEST_SUITE_P(Addresses, MacConversions, ::testing::Values(
    MacCase{"Ascending", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, "00-11-22-33-44-55", 0x554433221100ull},
    MacCase{"HighDigits", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, "AA-BB-CC-DD-EE-FF", 0xFFEEDDCCBBAAull},
    MacCase{"LocallyAdministered", {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, "02-00-00-00-00-01", 0x010000000002ull},
    MacCase{"MixedDigits", {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}, "0A-1B-2C-3D-4E-5F", 0x5F4E3D2C1B0Aull},
    MacCase{"AllOnes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF-FF-FF-FF-FF-FF", 0xFFFFFFFFFFFFull},
    MacCase{"AllZeros", {0, 0, 0, 0, 0, 0}, "00-00-00-00-00-00", 0}), testsupport::RowName());

// What iproute2 reports as the interface's address, as the system writes it.
std::string addressFromIp(const char* interface) {
    // The -o option puts the whole record on one line, so a single search finds the address.
    const std::string command = std::string("ip -o link show dev ") + interface;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[1024] = {};
    // One byte less than the buffer is asked for, and n bounds the string, so a short or empty
    // output is handled too.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string line(buffer, n);
    const size_t at = line.find("link/ether ");
    if (at == std::string::npos) return {};
    // The marker is 11 characters long, and an address is six pairs of digits with five
    // separators, 17 characters. Loopback has no link/ether part, so it gives an empty string,
    // which equals no macText result.
    std::string text = line.substr(at + 11, 17);
    std::replace(text.begin(), text.end(), ':', '-');
    // The tool writes 0a:1b, while macText writes 0A-1B. The lambda takes an unsigned char because
    // toupper is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The test namespace holds lo and the veth pair v0/v1, whose addresses are random:
// the first adapter is whichever of the pair the kernel numbered first.
TEST(FirstAdapter, IsLowestNumberedVethInTestNamespace) {
    const char* inNamespace = std::getenv("WALL_IN_NETNS");
    // The null test comes first because a std::string must not be built from a null pointer.
    if (!inNamespace || std::string(inNamespace) != "1")
        GTEST_SKIP() << "run inside scripts/netns-run.sh";
    // if_nametoindex gives 0 for a name that does not exist. A missing card would thus be picked
    // here, find no address through ip, and fail the comparison below.
    const char* first = ::if_nametoindex("v0") < ::if_nametoindex("v1") ? "v0" : "v1";
    const auto mac = platform::firstAdapterMac();
    ASSERT_TRUE(mac);
    EXPECT_EQ(platform::macText(*mac), addressFromIp(first));
    EXPECT_EQ(platform::firstAdapterMacText(), platform::macText(*mac));
    EXPECT_EQ(platform::localId(), platform::localIdFromMac(*mac));
    EXPECT_NE(platform::localId(), 0u);
}

// Only v0 holds an address (10.200.0.1), whichever of the pair comes first:
// the card that carries a connection is v0, not the first adapter.
struct RouteCase {
    const char* name;
    const char* address;
    const char* card;  // nullptr: no card
};

class RouteMac : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteMac, NamesTheCardThatCarriesTheAddress) {
    const char* inNamespace = std::getenv("WALL_IN_NETNS");
    if (!inNamespace || std::string(inNamespace) != "1")
        GTEST_SKIP() << "run inside scripts/netns-run.sh";
    const auto& c = GetParam();
    const auto mac = platform::macOfRouteTo(c.address);
    if (!c.card) {
        // The message dereferences mac only when the expectation fails, and that is just when mac
        // holds a value.
        EXPECT_FALSE(mac) << platform::macText(*mac);
        return;
    }
    ASSERT_TRUE(mac);
    EXPECT_EQ(platform::macText(*mac), addressFromIp(c.card));
}

// Linux delivers traffic for an own address through lo, yet OwnAddress expects v0: what counts is
// the card holding the address, not the device of the route. Real loopback and unparsable text
// give no card.
INSTANTIATE_TEST_SUITE_P(Addresses, RouteMac, ::testing::Values(
    RouteCase{"OwnAddress", "10.200.0.1", "v0"},
    RouteCase{"NeighbourOnTheCard", "10.200.0.77", "v0"},
    RouteCase{"BeyondTheDefaultRoute", "192.0.2.5", "v0"},
    RouteCase{"Loopback", "127.0.0.1", nullptr},
    RouteCase{"NotAnAddress", "10.200.0", nullptr},
    RouteCase{"Empty", "", nullptr}), testsupport::RowName());

struct RouteAddressCase {
    const char* name;
    const char* peer;
    const char* local;  // nullptr: none
};

class RouteAddress : public ::testing::TestWithParam<RouteAddressCase> {};

TEST_P(RouteAddress, IsTheAddressThePeerSeesUsBy) {
    const char* inNamespace = std::getenv("WALL_IN_NETNS");
    if (!inNamespace || std::string(inNamespace) != "1")
        GTEST_SKIP() << "run inside scripts/netns-run.sh";
    const auto& c = GetParam();
    const auto local = platform::localAddressOfRouteTo(c.peer);
    if (!c.local) {
        EXPECT_FALSE(local) << *local;
        return;
    }
    // Comparing whole optionals makes an empty result a plain failure instead of a dereference of
    // nothing.
    EXPECT_EQ(local, std::optional<std::string>(c.local));
}

INSTANTIATE_TEST_SUITE_P(Addresses, RouteAddress, ::testing::Values(
    RouteAddressCase{"OwnAddress", "10.200.0.1", "10.200.0.1"},
    RouteAddressCase{"Neighbour", "10.200.0.77", "10.200.0.1"},
    RouteAddressCase{"Loopback", "127.0.0.1", "127.0.0.1"},
    RouteAddressCase{"NotAnAddress", "10.200.0", nullptr},
    RouteAddressCase{"Empty", "", nullptr}), testsupport::RowName());

TEST(FirstAdapter, IPv4IsTheFirstCardWithAnAddress) {
    const char* inNamespace = std::getenv("WALL_IN_NETNS");
    if (!inNamespace || std::string(inNamespace) != "1")
        GTEST_SKIP() << "run inside scripts/netns-run.sh";
    // If v1 has the lower number it is passed over for want of an address, so this card can differ
    // from the one firstAdapterMac reports.
    EXPECT_EQ(platform::firstAdapterIPv4(), std::optional<std::string>("10.200.0.1"));
}

}  // namespace
