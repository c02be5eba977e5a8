// The client API against a fake camera server over loopback TCP: login with
// its stamp check, device lists, live play and its data, the server's
// messages, reconnection, and the use count.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/camera/client/net_head.h"
#include "libs/camera/include/camclient.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/tests/fake_camera_server.h"
#include "testsupport/scratch.h"

using camtest::FakeCameraServer;
using namespace std::chrono_literals;

namespace {

// Must match the library's default: the test plays the server.
constexpr uint32_t kMultiplier = 0x2F6B5A3Du;
constexpr const char* kPassword = "Pa55-w0rd-never-logged";

int threadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The scratch log folder, set before the libraries log their first line.
testsupport::ScratchDir& logDir() {
    static testsupport::ScratchDir dir;
    return dir;
}
const bool kLogDirSet = [] {
    ::setenv("CAMSDK_LOG_DIR", logDir().path().c_str(), 1);
    return true;
}();

struct Event {
    int32_t code;
    uint32_t login;
    int32_t value;
};

struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    struct Data {
        uint32_t play;
        int32_t type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Data> data;

    static void onMessage(int32_t code, uint32_t login, int32_t value, int32_t, void* user) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        r->events.push_back({code, login, value});
        r->changed.notify_all();
    }
    static int32_t onData(uint32_t play, int32_t type, const uint8_t* d, uint32_t size, void* user) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        r->data.push_back({play, type, std::vector<uint8_t>(d, d + size)});
        r->changed.notify_all();
        return 0;
    }
    int count(int32_t code, int32_t value) {
        int n = 0;
        for (auto& e : events) n += e.code == code && e.value == value;
        return n;
    }
    bool wait(int32_t code, int32_t value, int wanted = 1) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 15s, [&] { return count(code, value) >= wanted; });
    }
    bool waitData(size_t wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return data.size() >= wanted; });
    }
};

TEST(ClientApiUseCount, InitTwiceCleanupOnceKeepsItWorking) {
    const int threadsBefore = threadCount();
    EXPECT_EQ(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_SetMsgCallBack(nullptr, nullptr), 0);
    EXPECT_EQ(KQNET_Cleanup(), 0);
    ASSERT_EQ(KQNET_Init(), 1);
    ASSERT_EQ(KQNET_Init(), 1);
    EXPECT_EQ(KQNET_Cleanup(), 1);
    EXPECT_EQ(KQNET_SetMsgCallBack(nullptr, nullptr), 1);
    EXPECT_NE(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_Volume(12345, 1), 0);  // a forged play id
    EXPECT_EQ(KQNET_Cleanup(), 1);
    EXPECT_EQ(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_StopRealPlay(1), 1);
    EXPECT_EQ(threadCount(), threadsBefore);
}

enum class Answer { Accept, WrongStamp, Refuse, Hold };

std::string deviceList(const std::string& address, uint16_t port, const std::vector<int>& channels) {
    std::string xml = "<DvrList><Dvr DeviceID=\"DEV-7\" EncoderID=\"E1\" Name=\"Gate\" OnLine=\"1\" Mobile=\"0\" "
                      "StreamAddr=\"" + address + "\" StreamPort=\"" + std::to_string(port) + "\" DevIdx=\"0\">";
    for (int c : channels) xml += "<Channel Index=\"" + std::to_string(c) + "\" Name=\"cam\"/>";
    return xml + "</Dvr></DvrList>";
}

// A reply: the 208-byte head with stamp answer and result, then the payload.
std::vector<uint8_t> reply(uint32_t stampAnswer, int32_t result, const std::string& payload = {}) {
    std::vector<uint8_t> b(camclient::kHeadBytes, 0);
    put32(b, 0, 243);
    put32(b, 132, stampAnswer);
    put32(b, 200, static_cast<uint32_t>(result));
    b.insert(b.end(), payload.begin(), payload.end());
    if (!payload.empty()) b.push_back(0);
    return b;
}

class ClientApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kLogDirSet);
        ASSERT_TRUE(server.start());
        server.onFrame = [this](FakeCameraServer& s, const camtest::Frame& f) { answer(s, f); };
        ASSERT_EQ(KQNET_Init(), 1);
        ASSERT_EQ(KQNET_SetMsgCallBack(&Recorder::onMessage, &rec), 1);
    }
    void TearDown() override { EXPECT_EQ(KQNET_Cleanup(), 1); }

    void answer(FakeCameraServer& s, const camtest::Frame& f) {
        std::lock_guard lock(answerMutex);
        if (f.command == "LOGI" && f.body.size() >= camclient::kHeadBytes) {
            lastStamp = u32(f.body, 132);
            if (loginAnswer == Answer::Hold) return;
            const uint32_t good = lastStamp * kMultiplier;
            const uint32_t stamp = loginAnswer == Answer::WrongStamp ? good + 1 : good;
            const int32_t result = loginAnswer == Answer::Refuse ? 3 : 0;
            s.sendFrame("MSG_", "LOGI", 0, reply(stamp, result, deviceList("127.0.0.1", s.port(), channels)));
        } else if (f.command == "OPEN") {
            s.sendFrame("MSG_", "OPEN", f.channel, reply(0, openResult));
        } else if (f.command == "DLST") {
            s.sendFrame("MSG_", "DLST", 0, reply(0, 0, deviceList("127.0.0.1", s.port(), {9})));
        }
    }
    void setAnswer(Answer a) {
        std::lock_guard lock(answerMutex);
        loginAnswer = a;
    }
    uint32_t login() {
        const uint32_t id = KQNET_Login("127.0.0.1", server.port(), "operator", kPassword);
        EXPECT_NE(id, 0u);
        return id;
    }
    uint32_t loginAccepted() {
        const uint32_t id = login();
        EXPECT_TRUE(rec.wait(KQNET_EVENT_LOGIN, 1));
        return id;
    }
    size_t countOf(const std::string& command) {
        size_t n = 0;
        for (const auto& f : server.frames()) n += f.command == command;
        return n;
    }
    std::vector<uint8_t> unit(const char* tag, size_t payload) {
        std::vector<uint8_t> p(payload);
        for (size_t i = 0; i < payload; ++i) p[i] = static_cast<uint8_t>(i * 7);
        return camstream::buildUnit(tag, 0, 1920, 1080, 5, p.data(), p.size());
    }

    FakeCameraServer server;
    Recorder rec;
    std::mutex answerMutex;
    Answer loginAnswer = Answer::Accept;
    int32_t openResult = 0;
    std::vector<int> channels = {0, 1};
    uint32_t lastStamp = 0;
};

TEST_F(ClientApiTest, AcceptedLoginAnnouncesTheChannels) {
    setAnswer(Answer::Hold);
    const uint32_t id = login();
    ASSERT_TRUE(server.waitFor("LOGI"));
    EXPECT_EQ(KQNET_RealPlay(id, 1, 0, 1, nullptr, nullptr), 0u);  // no list yet
    const auto logi = server.frames()[*server.waitFor("LOGI")];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(logi.body.data() + 136)), kPassword);
    server.sendFrame("MSG_", "LOGI", 0, reply(lastStamp * kMultiplier, 0, deviceList("127.0.0.1", server.port(), {0, 1})));
    ASSERT_TRUE(rec.wait(KQNET_EVENT_LOGIN, 1));
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {  // the list is read just after the event
        play = KQNET_RealPlay(id, 1, 0, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(play, 0u);
    const auto open = server.waitFor("OPEN");
    ASSERT_TRUE(open);
    const auto f = server.frames()[*open];
    EXPECT_EQ(f.channel, 1u);
    EXPECT_EQ(f.body[204], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.body.data() + 8)), "DEV-7");
    EXPECT_TRUE(rec.wait(KQNET_EVENT_OPEN, 1));
    EXPECT_EQ(KQNET_RealPlay(id, 5, 0, 1, nullptr, nullptr), 0u);  // not in the list
    // Playing again restarts: closed, then opened anew.
    EXPECT_EQ(KQNET_RealPlay(id, 1, 1, 1, nullptr, nullptr), play);
    ASSERT_TRUE(server.waitFor("OPEN", *open + 1));
    EXPECT_EQ(countOf("CLOS"), 1u);
    EXPECT_EQ(KQNET_StopRealPlay(play), 1);
    EXPECT_EQ(KQNET_Logout(id), 1);
    EXPECT_TRUE(server.waitFor("LOGO"));

    // No log file holds the password.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(logDir().path())) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content.find(kPassword), std::string::npos) << e.path();
        EXPECT_EQ(content.find("Pa55"), std::string::npos) << e.path();
        ++files;
    }
    EXPECT_GT(files, 0u);
}

struct LoginCase {
    const char* name;
    Answer answer;
};

class ClientLoginTest : public ClientApiTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(ClientLoginTest, RefusedLoginGivesEvent102Zero) {
    setAnswer(GetParam().answer);
    const uint32_t id = login();
    ASSERT_TRUE(rec.wait(KQNET_EVENT_LOGIN, 0));
    EXPECT_EQ(rec.count(KQNET_EVENT_LOGIN, 1), 0);
    EXPECT_EQ(KQNET_RealPlay(id, 0, 0, 1, nullptr, nullptr), 0u);  // a refused login's list is not read
}

INSTANTIATE_TEST_SUITE_P(Answers, ClientLoginTest,
                         ::testing::Values(LoginCase{"WrongStamp", Answer::WrongStamp},
                                           LoginCase{"ResultNotZero", Answer::Refuse}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientApiTest, ShortReplyIsIgnored) {
    setAnswer(Answer::Hold);
    login();
    ASSERT_TRUE(server.waitFor("LOGI"));
    auto good = reply(lastStamp * kMultiplier, 0);
    std::vector<uint8_t> cut(good.begin(), good.begin() + 207);
    server.sendFrame("MSG_", "LOGI", 0, cut);
    server.sendFrame("MSG_", "LOGI", 0, good);
    server.sendFrame("MSG_", "OPEN", 0, reply(0, 0));  // handled in order: once it shows, all before it were
    ASSERT_TRUE(rec.wait(KQNET_EVENT_OPEN, 1));
    std::lock_guard lock(rec.mutex);
    ASSERT_EQ(rec.count(KQNET_EVENT_LOGIN, 0) + rec.count(KQNET_EVENT_LOGIN, 1), 1);
}

struct OpenCase {
    const char* name;
    int32_t result;
    int32_t event;
};

class ClientOpenTest : public ClientApiTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ClientOpenTest, OpenAnswerGivesEvent103) {
    openResult = GetParam().result;
    const uint32_t id = loginAccepted();
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {
        play = KQNET_RealPlay(id, 0, 1, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(rec.wait(KQNET_EVENT_OPEN, GetParam().event));
    EXPECT_EQ(rec.count(KQNET_EVENT_OPEN, 1 - GetParam().event), 0);
}

INSTANTIATE_TEST_SUITE_P(Results, ClientOpenTest,
                         ::testing::Values(OpenCase{"Opened", 0, 1}, OpenCase{"Failed", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientApiTest, ListChangeAndDisconnectFromTheServer) {
    const uint32_t id = loginAccepted();
    EXPECT_EQ(KQNET_RealPlay(id, 9, 0, 1, nullptr, nullptr), 0u);
    server.sendFrame("MSG_", "DVLG", 0, {});
    ASSERT_TRUE(server.waitFor("DLST"));
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {
        play = KQNET_RealPlay(id, 9, 0, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(play, 0u);
    server.sendFrame("MSG_", "CDSC", 0, {});
    for (int i = 0; i < 1000 && server.disconnects() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server.disconnects(), 1);
    std::this_thread::sleep_for(2500ms);  // past the reconnection period: it stays closed
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ClientApiTest, UnparsableListIsLoggedAndKeepsTheChannels) {
    const uint32_t id = loginAccepted();
    server.sendFrame("MSG_", "DLST", 0, reply(0, 0, "<DvrList><Dvr DeviceID="));
    server.sendFrame("MSG_", "DVLG", 0, {});  // answered with a list of channel 9
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {
        play = KQNET_RealPlay(id, 9, 0, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(play, 0u);
    EXPECT_NE(KQNET_RealPlay(id, 1, 0, 1, nullptr, nullptr), 0u);  // from the login's list
    std::string work;
    for (const auto& e : std::filesystem::directory_iterator(logDir().path())) {
        std::ifstream in(e.path(), std::ios::binary);
        work.append((std::istreambuf_iterator<char>(in)), {});
    }
    EXPECT_NE(work.find("解析登录的xml失败"), std::string::npos);
}

TEST_F(ClientApiTest, StreamUnitsReachTheDataCallback) {
    const uint32_t id = loginAccepted();
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {
        play = KQNET_RealPlay(id, 1, 0, 1, &Recorder::onData, &rec);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(server.waitFor("OPEN"));
    struct Row {
        const char* tag;
        size_t payload;
        int type;  // -1: not passed
    };
    const Row rows[] = {{"P_FR", 100, 3}, {"HEAD", 20, 0}, {"I_FR", 5000, 2}, {"P_FR", 300, 3},
                        {"XXXX", 10, -1}, {"A_FR", 64, 1}, {"B_FR", 1, 3}};
    std::vector<std::vector<uint8_t>> units;
    for (const auto& r : rows) {
        units.push_back(unit(r.tag, r.payload));
        server.sendFrame("DATA", r.tag, 1, units.back());
        server.sendFrame("DATA", r.tag, 0, units.back());  // a channel that does not play
    }
    ASSERT_TRUE(rec.waitData(6));
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(rec.mutex);
    ASSERT_EQ(rec.data.size(), 6u);
    size_t at = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].type < 0) continue;
        const auto& d = rec.data[at++];
        EXPECT_EQ(d.play, play);
        EXPECT_EQ(d.type, rows[i].type) << rows[i].tag;
        const auto& u = units[i];
        const std::vector<uint8_t> expected =
            rows[i].type == 0 ? u : std::vector<uint8_t>(u.begin() + CAM_UNIT_HEAD_BYTES, u.end());
        EXPECT_EQ(d.bytes, expected) << rows[i].tag;
    }
}

TEST_F(ClientApiTest, RestartedServerGivesReconnectionAndReopens) {
    const uint32_t id = loginAccepted();
    uint32_t play = 0;
    for (int i = 0; i < 500 && !play; ++i) {
        play = KQNET_RealPlay(id, 0, 0, 1, nullptr, nullptr);
        if (!play) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(play, 0u);
    ASSERT_TRUE(server.waitFor("OPEN"));
    const size_t before = server.frames().size();
    server.stop();
    ASSERT_TRUE(rec.wait(KQNET_EVENT_CONNECTION, 0));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(rec.wait(KQNET_EVENT_CONNECTION, 1, 2));
    ASSERT_TRUE(rec.wait(KQNET_EVENT_LOGIN, 1, 2));
    const auto reopened = server.waitFor("OPEN", before);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(server.frames()[*reopened].channel, 0u);
    std::lock_guard lock(rec.mutex);
    for (const auto& e : rec.events) {
        if (e.code == KQNET_EVENT_CONNECTION) {
            EXPECT_EQ(e.login, id);
        }
    }
}

}  // namespace
