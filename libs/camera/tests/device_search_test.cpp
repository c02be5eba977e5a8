// Device search and network setting in a private network with two local
// addresses on one subnet and a fake device that answers on both.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sched.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "libs/camera/include/camclient.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;

namespace {

constexpr uint16_t kPort = 9089;

std::vector<uint8_t> head(const char* magic, const char* kind, uint8_t answer, uint32_t length, uint32_t result) {
    std::vector<uint8_t> h(20, 0);
    std::memcpy(h.data(), magic, 4);
    std::memcpy(h.data() + 4, kind, 4);
    h[8] = answer;
    std::memcpy(h.data() + 12, &length, 4);
    std::memcpy(h.data() + 16, &result, 4);
    return h;
}

std::vector<uint8_t> answer(const char* magic, uint8_t isAnswer, const std::string& xml, uint32_t result = 0) {
    auto d = head(magic, "GBSI", isAnswer, static_cast<uint32_t>(xml.size() + 1), result);
    d.insert(d.end(), xml.begin(), xml.end());
    d.push_back(0);
    return d;
}

struct Request {
    std::string from;
    std::vector<uint8_t> bytes;
};

// Hears the search port on every address, as a device on the subnet does,
// and answers each request with what the case gives.
class FakeDevice {
public:
    std::vector<std::vector<uint8_t>> searchAnswers;
    std::optional<uint32_t> setResult;  // nullopt: silent

    FakeDevice() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~FakeDevice() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    bool bound() const { return bound_; }
    void start() { thread_ = std::thread([this] { serve(); }); }
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            uint8_t buf[6000];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 20 || buf[8] != 0) continue;  // our own answers are not requests
            char ip[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({std::string(ip) + ":" + std::to_string(ntohs(from.sin_port)),
                                     std::vector<uint8_t>(buf, buf + n)});
            }
            if (std::memcmp(buf + 4, "GBSI", 4) == 0) {
                for (const auto& d : searchAnswers)
                    ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
            } else if (std::memcmp(buf + 4, "SBSI", 4) == 0 && setResult) {
                const auto d = head("ZNPH", "SBSI", 1, 0, *setResult);
                ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
            }
        }
    }

    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

class DeviceSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        // A second card on the same subnet.
        ASSERT_EQ(std::system("ip addr add 10.200.0.3/24 brd + dev v1"), 0);
        // Made here: a socket belongs to the namespace it was made in.
        devicePtr_ = std::make_unique<FakeDevice>();
        ASSERT_TRUE(devicePtr_->bound());
    }
    std::unique_ptr<FakeDevice> devicePtr_;
    FakeDevice& device() { return *devicePtr_; }
};

struct Found {
    std::string address;
    uint16_t port;
};

void collect(const char* address, uint16_t port, const char* id, void* user) {
    auto* found = static_cast<std::multimap<std::string, Found>*>(user);
    found->emplace(id, Found{address, port});
}

TEST_F(DeviceSearch, ReportsEachDeviceOnceAndIgnoresWhatIsNoAnswer) {
    device().searchAnswers = {
        std::vector<uint8_t>{'Z', 'N', 'P', 'H', 'G', 'B', 'S', 'I', 1, 0},  // short
        answer("XXPH", 1, R"(<Device Dev_ID="foreign" Port="1"/>)"),          // foreign magic
        answer("ZNPH", 0, R"(<Device Dev_ID="request" Port="2"/>)"),          // not an answer
        answer("ZNPH", 1, "no xml at all <<"),                                // no root element
        answer("ZNPH", 1, R"(<Device Dev_ID="cam-A"/>)"),
        answer("ZNPH", 1, R"(<Device Dev_ID="cam-B" Port="9100"/>)"),
        answer("ZNPH", 1, R"(<Device Dev_ID="cam-C" Port="70000"/>)"),
    };
    device().start();
    std::multimap<std::string, Found> found;
    EXPECT_EQ(KQNET_DevSearch(collect, &found), 1);

    ASSERT_EQ(found.size(), 3u);
    ASSERT_EQ(found.count("cam-A"), 1u);
    EXPECT_EQ(found.find("cam-A")->second.port, 9090);
    EXPECT_EQ(found.find("cam-B")->second.port, 9100);
    EXPECT_EQ(found.find("cam-C")->second.port, 9090);  // no port at all
    for (const auto& [id, f] : found) EXPECT_TRUE(f.address == "10.200.0.1" || f.address == "10.200.0.3") << f.address;

    // One request from each local address, bound to the search port.
    std::set<std::string> askers;
    for (const auto& r : device().requests()) {
        askers.insert(r.from);
        EXPECT_EQ(r.bytes, head("ZNPH", "GBSI", 0, 0, 0));
    }
    EXPECT_EQ(askers, (std::set<std::string>{"10.200.0.1:9089", "10.200.0.3:9089"}));
}

TEST_F(DeviceSearch, NothingFoundGivesZero) {
    device().start();
    std::multimap<std::string, Found> found;
    EXPECT_EQ(KQNET_DevSearch(collect, &found), 0);
    EXPECT_TRUE(found.empty());
}

// Copies of every UDP datagram this namespace receives.
class RawCapture {
public:
    RawCapture() : fd_(::socket(AF_INET, SOCK_RAW, IPPROTO_UDP)) {}
    ~RawCapture() { ::close(fd_); }
    bool opened() const { return fd_ >= 0; }
    // True when a datagram for the search port arrives within timeout.
    bool seesSearchPort(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            uint8_t buf[6000];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < static_cast<ssize_t>(sizeof(iphdr) + sizeof(udphdr))) continue;
            const auto* ip = reinterpret_cast<const iphdr*>(buf);
            const auto* udp = reinterpret_cast<const udphdr*>(buf + ip->ihl * 4);
            if (ntohs(udp->dest) == kPort) return true;
        }
        return false;
    }

private:
    int fd_;
};

TEST_F(DeviceSearch, NullCallbackGivesZeroAndSendsNothing) {
    RawCapture capture;
    ASSERT_TRUE(capture.opened());
    // The capture does see a datagram to the search port.
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kPort);
        ::inet_pton(AF_INET, "10.200.0.255", &to.sin_addr);
        ::sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(fd);
        ASSERT_TRUE(capture.seesSearchPort(5s));
        while (capture.seesSearchPort(300ms)) {
        }
    }
    EXPECT_EQ(KQNET_DevSearch(nullptr, nullptr), 0);
    EXPECT_FALSE(capture.seesSearchPort(1s));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DeviceSearchLoopbackOnly, TriesTheWildcardAddressOnce) {
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "unshare(CLONE_NEWNET): " << std::strerror(errno);
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    testsupport::ScratchDir logs;
    // Read when the library first logs, which is below.
    ASSERT_EQ(::setenv("CAMSDK_LOG_DIR", logs.path().c_str(), 1), 0);
    std::multimap<std::string, Found> found;
    EXPECT_EQ(KQNET_DevSearch(collect, &found), 0);
    // With no broadcast route the one request fails to go out, and says so.
    const std::string errors = readFile((logs.path() / "camclient_err.log").string());
    EXPECT_EQ(occurrences(errors, "multiSocket.SendPacket() error"), 1u) << errors;
    EXPECT_NE(readFile((logs.path() / "camclient_wk.log").string()).find("KQNET_DevSearch("), std::string::npos);
}

struct SetCase {
    const char* name;
    std::optional<uint32_t> deviceResult;
    int32_t expected;
};

class DeviceSetNetParam : public DeviceSearch, public ::testing::WithParamInterface<SetCase> {};

TEST_P(DeviceSetNetParam, ResultFollowsTheDevicesAnswer) {
    device().setResult = GetParam().deviceResult;
    device().start();
    EXPECT_EQ(KQNET_DevSetNetParam("cam-A", 1, "10.1.2.3", "255.255.0.0", nullptr), GetParam().expected);

    const auto requests = device().requests();
    ASSERT_FALSE(requests.empty());
    const auto& bytes = requests.front().bytes;
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZNPHSBSI", 8), 0);
    EXPECT_EQ(bytes[8], 0);
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    EXPECT_EQ(length, bytes.size() - 20);  // the NUL counted
    EXPECT_EQ(bytes.back(), 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(reinterpret_cast<const char*>(bytes.data() + 20)));
    const auto e = doc.child("SetNetParam");
    ASSERT_TRUE(e);
    EXPECT_STREQ(e.attribute("ID").value(), "cam-A");
    EXPECT_STREQ(e.attribute("DHCP").value(), "1");
    EXPECT_STREQ(e.attribute("IP").value(), "10.1.2.3");
    EXPECT_STREQ(e.attribute("Submask").value(), "255.255.0.0");
    ASSERT_TRUE(e.attribute("Gateway"));
    EXPECT_STREQ(e.attribute("Gateway").value(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, DeviceSetNetParam,
                         ::testing::Values(SetCase{"Accepted", 0u, 1}, SetCase{"Refused", 5u, 0},
                                           SetCase{"Silent", std::nullopt, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
