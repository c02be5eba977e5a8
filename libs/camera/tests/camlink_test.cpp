// camlink against a fake camera server over loopback TCP: frames both ways,
// bad frames that break only their connection, and reconnection that keeps
// the handle.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "libs/camera/include/camlink.h"
#include "libs/camera/tests/fake_camera_server.h"

using camtest::FakeCameraServer;
using camtest::frameBytes;

namespace {

struct Event {
    uint32_t code;
    CamLinkHandle handle;
};

// Records notifications and data frames.
struct Recorder {
    // Held by both callbacks and by the waits, since notifications can arrive on another thread
    // than the test's.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    std::vector<camtest::Frame> data;

    static void notify(void* user, uint32_t code, CamLinkHandle handle) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        r->events.push_back({code, handle});
        r->changed.notify_all();
    }
    static void onData(void* user, CamLinkHandle, const char command[4], uint32_t channel, const uint8_t* d,
                       uint32_t size) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        // Copied, so the test can compare the body after the callback has returned, without
        // relying on d lasting longer.
        r->data.push_back({"DATA", std::string(command, 4), channel, std::vector<uint8_t>(d, d + size)});
        r->changed.notify_all();
    }
    // Takes no lock: waitCount calls it with mutex held, and a std::mutex must not be locked twice
    // by one thread.
    int count(uint32_t code, CamLinkHandle handle) {
        int n = 0;
        for (auto& e : events) n += e.code == code && e.handle == handle;
        return n;
    }
    // Counts from the start of the test, not from the call: a reconnect is awaited as the second
    // CAMLINK_UP, and an event that came earlier satisfies the wait at once.
    bool waitCount(uint32_t code, CamLinkHandle handle, int wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(15), [&] { return count(code, handle) >= wanted; });
    }
    bool waitData(size_t wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return data.size() >= wanted; });
    }
};

class CamlinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateNetObject(&net);
        ASSERT_NE(net, nullptr);
        // Both callbacks are set before Start, so there is no moment when the link runs without
        // them.
        net->ops->SetNotify(net, &Recorder::notify, &rec);
        net->ops->SetDataCallback(net, "DATA", &Recorder::onData, &rec);
        ASSERT_EQ(net->ops->Start(net), 1);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // Destroyed here while rec and server, which are members, still exist; the link's
        // callbacks point into rec.
        DestroyNetObject(&net);
        EXPECT_EQ(net, nullptr);
    }
    CamLinkHandle connectUp(FakeCameraServer& s) {
        const CamLinkHandle h = net->ops->Connect(net, "127.0.0.1", s.port());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // give back a handle.
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(rec.waitCount(CAMLINK_UP, h, 1));
        EXPECT_TRUE(s.waitConnections(1));
        return h;
    }
    // Waits for a queued message.
    int read(CamLinkHandle* h, char command[4], uint32_t* channel, std::vector<uint8_t>& body) {
        // Sized for the largest body first, then cut to the size reported.
        body.assign(CAMLINK_MAX_BODY, 0);
        uint32_t size = 0;
        // At most 1000 tries 10 ms apart, about 10 seconds, then 0 for no message. Another result,
        // even a failure, ends the wait at once.
        for (int i = 0; i < 1000; ++i) {
            const int r = net->ops->ReadMessage(net, h, command, channel, body.data(), CAMLINK_MAX_BODY, &size);
            if (r != 0) {
                body.resize(size);
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    NetObject* net = nullptr;
    Recorder rec;
    FakeCameraServer server;
};

TEST_F(CamlinkTest, FramesTravelBothWays) {
    const CamLinkHandle h = connectUp(server);
    const std::vector<uint8_t> body = {1, 2, 3, 4, 5};
    // The result counts the whole frame: 16 bytes of head and 5 of body. An empty body gives 16 in
    // the tests below.
    EXPECT_EQ(net->ops->Send(net, h, "MSG_", "LOGI", 7, body.data(), 5), 21);
    auto at = server.waitFor("LOGI");
    ASSERT_TRUE(at);
    const auto f = server.frames()[*at];
    EXPECT_EQ(f.tag, "MSG_");
    EXPECT_EQ(f.channel, 7u);
    EXPECT_EQ(f.body, body);

    ASSERT_TRUE(server.sendFrame("MSG_", "DLST", 3, {9, 8, 7}));
    ASSERT_TRUE(rec.waitCount(CAMLINK_MESSAGE, h, 1));
    CamLinkHandle from = 0;
    char command[4];
    uint32_t channel = 0;
    std::vector<uint8_t> got;
    ASSERT_EQ(read(&from, command, &channel, got), 1);
    EXPECT_EQ(from, h);
    EXPECT_EQ(std::string(command, 4), "DLST");
    EXPECT_EQ(channel, 3u);
    EXPECT_EQ(got, (std::vector<uint8_t>{9, 8, 7}));

    // A data frame goes to the callback, not the queue; a whole maximal one too.
    std::vector<uint8_t> big(CAMLINK_MAX_BODY, 0x5A);
    ASSERT_TRUE(server.sendFrame("DATA", "I_FR", 2, {1}));
    ASSERT_TRUE(server.sendFrame("DATA", "P_FR", 2, big));
    ASSERT_TRUE(rec.waitData(2));
    EXPECT_EQ(rec.data[0].command, "I_FR");
    EXPECT_EQ(rec.data[1].body.size(), CAMLINK_MAX_BODY);
    EXPECT_EQ(rec.data[1].body, big);
    // Zero shows the queue is empty: the message was read above and neither data frame joined it.
    EXPECT_EQ(net->ops->ReadMessage(net, &from, command, &channel, got.data(), 0, nullptr), 0);

    char address[16];
    uint16_t port = 0;
    ASSERT_EQ(net->ops->PeerAddress(net, h, address, &port), 1);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(port, server.port());
}

TEST_F(CamlinkTest, RefusedCallsSendNothing) {
    EXPECT_EQ(net->ops->Connect(net, "", 1), 0u);
    EXPECT_EQ(net->ops->Connect(net, nullptr, 1), 0u);
    EXPECT_EQ(net->ops->Send(net, 999, "MSG_", "LOGI", 0, nullptr, 0), -1);
    const CamLinkHandle h = connectUp(server);
    // One byte over the largest body, to test the limit itself.
    std::vector<uint8_t> tooBig(CAMLINK_MAX_BODY + 1);
    EXPECT_EQ(net->ops->Send(net, h, "MSG_", "LOGI", 0, tooBig.data(), CAMLINK_MAX_BODY + 1), -1);
    net->ops->Close(net, h);
    EXPECT_EQ(net->ops->Send(net, h, "MSG_", "LOGI", 0, nullptr, 0), -1);
    EXPECT_EQ(net->ops->PeerAddress(net, h, nullptr, nullptr), 0);
}

struct BadInput {
    const char* name;
    std::vector<uint8_t> bytes;
    bool serverCloses;  // else the bytes alone must break the connection
};

// Joins the started link and server of CamlinkTest with one BadInput per run.
class CamlinkBadInputTest : public CamlinkTest, public ::testing::WithParamInterface<BadInput> {};

// The bad connection breaks and comes back with its handle; the other one
// is untouched and nothing of the bad bytes is queued.
TEST_P(CamlinkBadInputTest, BreaksOnlyThatConnection) {
    FakeCameraServer other;
    ASSERT_TRUE(other.start());
    const CamLinkHandle h = connectUp(server);
    const CamLinkHandle o = connectUp(other);
    ASSERT_TRUE(server.send(GetParam().bytes));
    // A cut frame looks just like one still arriving, so only the close shows that it will not be
    // finished.
    if (GetParam().serverCloses) server.closeClient();
    ASSERT_TRUE(rec.waitCount(CAMLINK_BROKEN, h, 1));
    // connectUp already saw the first CAMLINK_UP, so the second can only be the reconnection.
    ASSERT_TRUE(rec.waitCount(CAMLINK_UP, h, 2));
    EXPECT_TRUE(server.waitConnections(2));
    EXPECT_EQ(rec.count(CAMLINK_MESSAGE, h), 0);
    EXPECT_EQ(rec.count(CAMLINK_BROKEN, o), 0);
    // Both connections are used again, since a notification alone does not prove that frames get
    // through.
    EXPECT_EQ(net->ops->Send(net, o, "MSG_", "DLST", 0, nullptr, 0), 16);
    EXPECT_TRUE(other.waitFor("DLST"));
    EXPECT_EQ(net->ops->Send(net, h, "MSG_", "LOGI", 0, nullptr, 0), 16);
    EXPECT_TRUE(server.waitFor("LOGI"));
}

// The head states one byte more than the limit while 100 bytes follow, so the stated length alone
// must break the connection.
std::vector<uint8_t> oversize() {
    std::vector<uint8_t> body(100, 1);
    return frameBytes("MSG_", "LOGI", 0, body.data(), 100, CAMLINK_MAX_BODY + 1);
}
std::vector<uint8_t> cutHead() {
    auto f = frameBytes("MSG_", "LOGI", 0, nullptr, 0, 0);
    // A head is 16 bytes, so 10 of them leave it incomplete.
    f.resize(10);
    return f;
}
std::vector<uint8_t> cutBody() {
    std::vector<uint8_t> body(300, 1);
    auto f = frameBytes("MSG_", "LOGI", 0, body.data(), 300, 300);
    // Leaves 200 of 316 bytes: the 16 of the head and 184 of the 300 in the body.
    f.resize(200);
    return f;
}
// A complete frame whose tag alone is wrong.
std::vector<uint8_t> unknownTag() { return frameBytes("XXXX", "LOGI", 0, nullptr, 0, 0); }

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Frames, CamlinkBadInputTest,
                         ::testing::Values(BadInput{"LengthOverMaximum", oversize(), false},
                                           BadInput{"CutMidHead", cutHead(), true}, BadInput{"CutMidBody", cutBody(), true},
                                           BadInput{"UnknownTag", unknownTag(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CamlinkTest, ServerRestartedOnItsPortIsReconnected) {
    const CamLinkHandle h = connectUp(server);
    server.stop();
    // Waiting for the break before the restart makes sure the old connection is gone, so the next
    // CAMLINK_UP belongs to the restarted server.
    ASSERT_TRUE(rec.waitCount(CAMLINK_BROKEN, h, 1));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(rec.waitCount(CAMLINK_UP, h, 2));
    EXPECT_EQ(net->ops->Send(net, h, "MSG_", "LOGI", 0, nullptr, 0), 16);
    EXPECT_TRUE(server.waitFor("LOGI"));
}

TEST_F(CamlinkTest, ClosedHandleIsNotReconnected) {
    const CamLinkHandle h = connectUp(server);
    net->ops->Close(net, h);
    // Longer than kRetryMs, 2000 ms, so a retry would have come due by now if the handle were
    // still served.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(rec.count(CAMLINK_UP, h), 1);
}

}  // namespace
