// The client object with a decoder of the test's own: what the decoder is
// handed of a live stream and of the volume.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/camera/client/net_cmd.h"
#include "libs/camera/client/net_head.h"
#include "libs/camera/client/sdk_client.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/tests/fake_camera_server.h"

using namespace std::chrono_literals;
using camtest::FakeCameraServer;

namespace {

// Records every call the client makes of its decoder.
struct StubDecoder : DecodeVideo {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<int32_t> volumes;
    void note(std::string s) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(s));
    }
};
StubDecoder gDecoder;
VideoFactory gFactory;
uint32_t gCard = 0;
int gDestroyed = 0;

const DecodeVideoOps kDecoderOps = {
    [](DecodeVideo*) { return &gFactory; },
    [](DecodeVideo*, VideoOut* out) -> int32_t {
        gDecoder.note(out ? "out" : "no out");
        return 0;
    },
    nullptr, nullptr, nullptr,
    [](DecodeVideo*, const char* mode, const uint8_t* h, uint32_t size) -> int32_t {
        gDecoder.note(std::string("open ") + mode + " " + std::string(reinterpret_cast<const char*>(h), 4) + " " +
                      std::to_string(size));
        return 0;
    },
    [](DecodeVideo*, const uint8_t* d, uint32_t size, const void*, int32_t) -> int32_t {
        gDecoder.note("input " + std::string(reinterpret_cast<const char*>(d), 4) + " " + std::to_string(size));
        return 0;
    },
    nullptr, nullptr, nullptr,
    [](DecodeVideo*, int32_t v) -> int32_t {
        std::lock_guard lock(gDecoder.mutex);
        gDecoder.volumes.push_back(v);
        return 0;
    },
};
const VideoFactoryOps kFactoryOps = {
    [](VideoFactory*, int32_t) -> DecodeVideo* { return &gDecoder; },
    [](VideoFactory*, DecodeVideo** d) {
        ++gDestroyed;
        *d = nullptr;
    },
};
VideoFactory* stubDecoders(const uint32_t* card, int32_t) {
    gCard = *card;
    return &gFactory;
}

TEST(ClientDecoderTest, StreamAndVolumeReachTheDecoder) {
    gDecoder.ops = &kDecoderOps;
    gFactory.ops = &kFactoryOps;
    FakeCameraServer server;
    ASSERT_TRUE(server.start());
    server.onFrame = [](FakeCameraServer& s, const camtest::Frame& f) {
        if (f.command != "LOGI") return;
        std::vector<uint8_t> b(camclient::kHeadBytes, 0);
        uint32_t answer;
        std::memcpy(&answer, f.body.data() + 132, 4);
        answer = camclient::stampAnswer(answer);
        std::memcpy(b.data() + 132, &answer, 4);
        const std::string xml = "<DvrList><Dvr DeviceID=\"D\" StreamAddr=\"127.0.0.1\" StreamPort=\"" +
                                std::to_string(s.port()) + "\"><Channel Index=\"2\"/></Dvr></DvrList>";
        b.insert(b.end(), xml.begin(), xml.end() + 1);
        s.sendFrame("MSG_", "LOGI", 0, b);
    };
    camclient::CSdkClient client(&stubDecoders);
    ASSERT_TRUE(client.start());
    const uint32_t login = client.login("127.0.0.1", server.port(), "u", "p");
    ASSERT_NE(login, 0u);
    uint32_t play = 0;
    for (int i = 0; i < 1000 && !play; ++i) {
        play = client.realPlay(login, 2, 0, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(server.waitFor("OPEN"));
    EXPECT_FALSE(client.volume(play, 37));  // no decoder before the header

    const uint8_t payload[50] = {};
    for (const char* tag : {"P_FR", "HEAD", "I_FR", "A_FR"}) {
        const auto unit = camstream::buildUnit(tag, 27, 1920, 1080, 0, payload, sizeof payload);
        server.sendFrame("DATA", tag, 2, unit);
    }
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(gDecoder.mutex);
            if (gDecoder.calls.size() >= 4) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    {
        std::lock_guard lock(gDecoder.mutex);
        EXPECT_EQ(gDecoder.calls, (std::vector<std::string>{"out", "open REAL HEAD 86", "input I_FR 86", "input A_FR 86"}));
    }
    EXPECT_EQ(gCard, CAM_FOURCC('H', '2', '6', '4'));
    EXPECT_TRUE(client.volume(play, 37));
    EXPECT_TRUE(client.volume(play, 0));
    EXPECT_TRUE(client.volume(play, -1));
    EXPECT_FALSE(client.volume(play + 1, 1));  // an id that names nothing
    {
        std::lock_guard lock(gDecoder.mutex);
        EXPECT_EQ(gDecoder.volumes, (std::vector<int32_t>{100, 0, 100}));
    }
    client.stopRealPlay(play);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_FALSE(client.volume(play, 1));
}

}  // namespace
