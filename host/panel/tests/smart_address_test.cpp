// The web page's smart address: what is typed, and what the browser is given.
#include <gtest/gtest.h>

#include "host/panel/pages/smart_address.h"
#include "platform/text.h"

namespace {

struct Case {
    const char16_t* typed;
    const char16_t* opened;
};

class SmartAddress : public ::testing::TestWithParam<Case> {};

TEST_P(SmartAddress, OpensWhatTheOperatorMeant) {
    EXPECT_EQ(platform::toUtf8(panel::smartAddress(GetParam().typed)), platform::toUtf8(GetParam().opened));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SmartAddress,
    ::testing::Values(
        Case{u"www.a.com", u"https://www.a.com"}, Case{u"a.com", u"https://www.a.com"},
        Case{u"ftp://a.com", u"https://www.a.com"}, Case{u"FTP://WWW.a.com", u"https://WWW.a.com"},
        Case{u"HTTP://a.com", u"HTTP://a.com"}, Case{u"hTTps://a.com/x", u"hTTps://a.com/x"},
        Case{u"C:\\pages\\a.html", u"C:\\pages\\a.html"}, Case{u"file:///x", u"file:///x"},
        Case{u"FILE:///x", u"FILE:///x"},
        // No "www." before an IPv4 address or localhost, which have no such name.
        Case{u"192.168.1.5", u"https://192.168.1.5"}, Case{u"localhost:8080", u"https://localhost:8080"},
        Case{u"192.168.1.5:8080/x", u"https://192.168.1.5:8080/x"}, Case{u"LocalHost/x", u"https://LocalHost/x"},
        Case{u"ftp://10.0.0.1/x", u"https://10.0.0.1/x"}, Case{u"255.255.255.255", u"https://255.255.255.255"},
        // Not an address of four fields up to 255: a name like any other.
        Case{u"256.1.1.1", u"https://www.256.1.1.1"}, Case{u"192.168.1", u"https://www.192.168.1"},
        Case{u"localhost.example", u"https://www.localhost.example"},
        // A scheme shorter than three letters is dropped whole.
        Case{u"ab://a.com", u"https://www.a.com"}, Case{u"://a.com", u"https://www.a.com"},
        // "http:" without its two slashes is no scheme: the text is a name.
        Case{u"http:a.com", u"https://www.http:a.com"}));

}  // namespace
