// The library's tables, queues, commands and lifecycle.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "libs/mirrorsink/internal.h"
#include "libs/mirrorsink/tests/host_recorder.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// On Linux this directory has one entry for each live thread of the process.
size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Held by the callback, which may run while the library works. The test touches the list without
// it only before init and after destroy.
std::mutex logLock;
std::vector<std::string> capturedLog;
void keepLog(int level, const char* text) {
    std::lock_guard<std::mutex> hold(logLock);
    capturedLog.push_back(std::to_string(level) + " " + text);
}

// The first three numbers are passed to init, the next three are the limits and port expected
// afterwards. invalidPortLine tells whether the refused port must also show up in the log.
struct ParamCase {
    const char* name;
    int media, connections, port;
    int wantMedia, wantConnections, wantPort;
    bool invalidPortLine;
};

class MirrorParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(MirrorParams, ClampsAtInit) {
    const ParamCase& c = GetParam();
    mstest::enterNetwork();
    capturedLog.clear();
    MirrorSinkParam param{c.media, c.connections, c.port, nullptr, nullptr, nullptr, nullptr, keepLog};
    ASSERT_EQ(MirrorSinkLibInit(&param, nullptr, nullptr), 0);
    mirrorsink::Library& g = mirrorsink::lib();
    EXPECT_EQ(g.mediaLimit, c.wantMedia);
    EXPECT_EQ(g.connectLimit, c.wantConnections);
    EXPECT_EQ(g.serverPort, c.wantPort);
    // Destroyed before the log is searched, so no callback can still be adding lines to the list.
    MirrorSinkLibDestroy();
    bool line = false;
    for (const std::string& l : capturedLog) line = line || l.find("======invalid srv_port:1234") != std::string::npos;
    EXPECT_EQ(line, c.invalidPortLine);
}

// Media is held to 1 to 4 and falls back to 1 when not positive; connections fall back to 16,
// which is also their ceiling. Port 1234 is replaced by 10000 with a log line, whereas 0 and -7
// get the same default without one.
INSTANTIATE_TEST_SUITE_P(Table, MirrorParams,
                         ::testing::Values(ParamCase{"zeros", 0, 0, 0, 1, 16, 10000, false},
                                           ParamCase{"high", 9, 99, 1234, 4, 16, 10000, true},
                                           ParamCase{"other_port", 2, 3, 35000, 2, 3, 35000, false},
                                           ParamCase{"negative", -1, -5, -7, 1, 16, 10000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts with empty tables and no audio table at all, then sends commands and a video unit through
// them. A call through an entry left null would crash the test.
TEST(MirrorInterface, NullTablesWorkAndDropEveryNotification) {
    mstest::enterNetwork();
    MirrorSinkParam param{};
    MirrorSinkVideoCallbacks video{};
    ASSERT_EQ(MirrorSinkLibInit(&param, &video, nullptr), 0);
    // The no-ops were written back into the caller's tables.
    EXPECT_NE(param.NotifyVideoStatus, nullptr);
    EXPECT_NE(param.MainLog, nullptr);
    EXPECT_NE(video.DrSubmitDecodeUnit, nullptr);
    // No audio table was passed, so the no-op is looked for in the library's own exported table.
    EXPECT_NE(AudioCallbacks.ArDecodeAndPlaySample, nullptr);
    for (uint8_t type : {2, 3, 4, 5, 11, 14, 15, 17}) {
        MirrorSinkCmd cmd{};
        cmd.type = type;
        cmd.c = 5;
        EXPECT_EQ(DispatchCmd(&cmd, sizeof cmd), 0);
    }
    const uint8_t unit[] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    SetVideoFrameBuff(0, unit, sizeof unit, 2);
    // An empty queue shows that the library has taken every command. The lock is needed because
    // its thread removes entries from the same container.
    EXPECT_TRUE(testsupport::waitFor(
        [] {
            std::lock_guard<std::mutex> hold(mirrorsink::lib().cmdLock);
            return mirrorsink::lib().commands.empty();
        },
        10s));
    EXPECT_EQ(MirrorSinkLibDestroy(), 0);
}

TEST(MirrorInterface, NullParameterTableIsRefused) {
    EXPECT_EQ(MirrorSinkLibInit(nullptr, nullptr, nullptr), -1);
}

// A record is accepted only at its full size of 32 bytes; 24 is refused with -1.
TEST(MirrorInterface, CommandRecordSizeIsChecked) {
    MirrorSinkCmd cmd{};
    cmd.type = 9;
    EXPECT_EQ(DispatchCmd(&cmd, 24), -1);
    EXPECT_EQ(DispatchCmd(&cmd, 32), 0);
    std::lock_guard<std::mutex> hold(mirrorsink::lib().cmdLock);
    // The library is not running here, so nothing consumes the accepted record. Left in the queue,
    // it would be handled by the next test that starts the library.
    mirrorsink::lib().commands.clear();
}

TEST(MirrorInterface, UnknownCommandIsConsumedAndCallsNothing) {
    ASSERT_TRUE(mstest::startLibrary(1, 16));
    MirrorSinkCmd unknown{};
    unknown.type = 9;
    unknown.a = 1;
    ASSERT_EQ(DispatchCmd(&unknown, sizeof unknown), 0);
    // Commands are handled in order, so once the marker's event is there the unknown one has been
    // dealt with. Waiting for the marker avoids guessing how long "nothing happens" takes.
    MainNotifyDestroyPlayer(2);  // a marker behind it
    ASSERT_TRUE(mstest::waitEvent("DrCleanup 2"));
    EXPECT_EQ(mstest::events(), std::vector<std::string>{"DrCleanup 2"});
    mstest::stopLibrary();
}

// Queues one command of each kind and compares the whole event list, so an extra, missing or
// reordered callback fails. Two results differ from the plain arguments: the resolution call with
// 0 and 720 arrives as 1920 by 1080, and ArInit follows the video status ending in 5.
TEST(MirrorInterface, CommandsReachTheirCallbacksInOrder) {
    ASSERT_TRUE(mstest::startLibrary(1, 16));
    MainNotifyCreatePlayer(1, 3, 0);
    MainNotifySetResolution(1, 0, 720);
    MainNotifyConnectStatus(3, 1, 1, "10.1.2.3");
    MainNotifyConnectHostInfo(3, 4, "desk-WIN");
    MainNotifyResettEncoderResult(3, -2);
    NotifyMainRotate(1, 90);
    MainNotifyVideoMod(3, 1, 5);
    MainNotifyDestroyPlayer(1);
    ASSERT_TRUE(mstest::waitEvent("DrCleanup 1"));
    EXPECT_EQ(mstest::events(),
              (std::vector<std::string>{"DrSetup 1 3", "NotifyResolution 1 1920 1080", "NtfyConnState 3 1 1 10.1.2.3",
                                        "NtfyConnHostInfo 3 4 desk-WIN", "NtfyResetEncoderResult 3 -2",
                                        "NotifyRotate 1 90", "NotifyVideoStatus 3 1 5", "ArInit", "DrCleanup 1"}));
    mstest::stopLibrary();
}

// The byte after the start code gives the H.264 unit type in its low five bits: 0x67 is 7, a
// parameter set, and 0x41 is 1, a plain slice. The parameter set clears slot 1 before it is
// queued; slot 2 keeps its frame.
TEST(MirrorQueues, SpsEmptiesTheSlotQueueFirst) {
    const uint8_t p[] = {0, 0, 0, 1, 0x41, 9};
    const uint8_t sps[] = {0, 0, 0, 1, 0x67, 7};
    for (int i = 0; i < 3; ++i) SetVideoFrameBuff(1, p, sizeof p, 2);
    SetVideoFrameBuff(2, p, sizeof p, 2);
    SetVideoFrameBuff(1, sps, sizeof sps, 2);
    mirrorsink::Library& g = mirrorsink::lib();
    ASSERT_EQ(g.video[1].frames.size(), 1u);
    EXPECT_EQ(g.video[1].frames.front().data[4], 0x67);
    EXPECT_EQ(g.video[2].frames.size(), 1u);
    // The byte count spans all slots: one frame of 6 bytes in slot 1 and one in slot 2.
    EXPECT_EQ(g.videoBytes, 2 * 6);
    // The queues outlive a test, and no library is running to drain them, so each test clears the
    // slots it filled.
    ClearMediacodecVideoBuff(1);
    ClearMediacodecVideoBuff(2);
    EXPECT_EQ(g.videoBytes, 0);
}

// A dropped frame still returns 0; only a slot outside 0 to 3 gives -1. The return value therefore
// does not tell whether the frame was queued.
TEST(MirrorQueues, FrameWithoutStartCodeIsDropped) {
    const uint8_t bad[] = {0, 1, 0, 1, 0x41};
    EXPECT_EQ(SetVideoFrameBuff(0, bad, sizeof bad, 2), 0);
    EXPECT_TRUE(mirrorsink::lib().video[0].frames.empty());
    EXPECT_EQ(SetVideoFrameBuff(4, bad, sizeof bad, 2), -1);
}

// After 602 frames the slot is marked as overflowing. The next frame tagged 3 empties the queue,
// removes the mark and is then queued itself. It is a plain slice, so the clearing does not come
// from the parameter-set rule above.
TEST(MirrorQueues, OverflowMarkEmptiesOnSourceTagThree) {
    const uint8_t p[] = {0, 0, 1, 0x41, 9};
    for (int i = 0; i < 602; ++i) SetVideoFrameBuff(3, p, sizeof p, 2);
    mirrorsink::Library& g = mirrorsink::lib();
    EXPECT_TRUE(g.video[3].overflow);
    SetVideoFrameBuff(3, p, sizeof p, 3);
    EXPECT_EQ(g.video[3].frames.size(), 1u);
    EXPECT_FALSE(g.video[3].overflow);
    ClearMediacodecVideoBuff(3);
}

// Of the blocks 0 to 129 the newest 101 survive, so the first one out is number 29.
TEST(MirrorQueues, AudioKeepsAHundredAndOneDroppingTheOldest) {
    ClearNativeAudioBuff();
    for (int i = 0; i < 130; ++i) {
        uint8_t block[4] = {static_cast<uint8_t>(i), 0, 0, 0};
        ASSERT_EQ(SetAudioFrameBuff(block, sizeof block), 0);
    }
    mirrorsink::Library& g = mirrorsink::lib();
    EXPECT_EQ(g.audio.size(), 101u);
    MirrorSinkAudioFrame first{};
    EXPECT_EQ(GetFirstAudioFrame(&first), 4);
    ASSERT_NE(first.block, nullptr);
    EXPECT_EQ(first.block[0], 130 - 101);
    // GetFirstAudioFrame hands the block over to the caller, who must release it with free.
    free(first.block);
    ClearNativeAudioBuff();
    // On an empty queue the call also sets block to null, which replaces the pointer freed just
    // above.
    EXPECT_EQ(GetFirstAudioFrame(&first), 0);
    EXPECT_EQ(first.block, nullptr);
}

// The queue grows to 31 pictures. The next insert finds more than 30, throws them all away and
// stores only itself.
TEST(MirrorQueues, YuvAboveThirtyHoldsTheNewPictureAlone) {
    const uint8_t picture[16] = {};
    for (int i = 0; i < 31; ++i) ASSERT_EQ(InsertYUVFrame(0, picture, sizeof picture, 4, 2), 0);
    mirrorsink::Library& g = mirrorsink::lib();
    EXPECT_EQ(g.yuv[0].pictures.size(), 31u);
    uint8_t marked[16] = {7};
    InsertYUVFrame(0, marked, sizeof marked, 4, 2);
    ASSERT_EQ(g.yuv[0].pictures.size(), 1u);
    // The picture's bytes start at offset 8 of the stored data, so its first byte, the 7, is found
    // there.
    EXPECT_EQ(g.yuv[0].pictures.front().data[8], 7);
    EXPECT_EQ(InsertYUVFrame(4, marked, sizeof marked, 4, 2), -1);
}

TEST(MirrorQueues, AcknowledgementMapTakesOnce) {
    auto cb = [](int, const uint8_t*, int) {};
    PutSenderSetupAckCb(5, cb);
    // Taking a callback also removes its entry, so a second request for the same key gives null.
    // The cast turns the lambda into a function pointer of the type being compared.
    EXPECT_EQ(GetSenderSetupAckCb(5), static_cast<MirrorSinkSetupAck>(cb));
    EXPECT_EQ(GetSenderSetupAckCb(5), nullptr);
}

TEST(MirrorLifecycle, DestroyLeavesNoThreadAndInitWorksAgain) {
    mstest::enterNetwork();
    // Counted after the network is entered, so that step cannot be mistaken for threads of the
    // library.
    size_t before = threadCount();
    ASSERT_TRUE(mstest::startLibrary(2, 4));
    EXPECT_GT(threadCount(), before);
    struct sigaction old {};
    // A null new action only reads the current one. SIGINT must still have its default handler
    // while the library runs.
    sigaction(SIGINT, nullptr, &old);
    EXPECT_EQ(old.sa_handler, SIG_DFL);  // the host's signals stay its own
    mstest::stopLibrary();
    EXPECT_EQ(threadCount(), before);
    // A second start on the same port proves that destroy released the listening socket and reset
    // the state; the greeting shows that connections are really served.
    ASSERT_TRUE(mstest::startLibrary(2, 4));
    {
        mstest::Sender s;
        EXPECT_TRUE(s.connected());
        EXPECT_EQ(s.greet(0).size(), 13u);
    }
    mstest::stopLibrary();
    EXPECT_EQ(threadCount(), before);
}

TEST(MirrorLifecycle, InterruptStillEndsTheHost) {
    mstest::enterNetwork();
    // The signal would end the whole test program, so it is raised in a child and the parent reads
    // how the child ended.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MirrorSinkParam param{};
        // Uses _exit so that the child skips the exit handlers and buffers copied from the parent.
        // Status 3 means that init failed, 0 that the signal had no effect; only death by SIGINT
        // passes.
        if (MirrorSinkLibInit(&param, nullptr, nullptr) != 0) _exit(3);
        raise(SIGINT);
        _exit(0);  // the library swallowed the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(MirrorLifecycle, OnlyTheCExportsAreVisible) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the names out of the program's global lookup.
    void* handle = dlopen(MIRRORSINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name :
         {"MirrorSinkLibInit", "MirrorSinkLibDestroy", "MAINInterface_GetVersionInfo", "SetVideoFrameBuff",
          "GetVideoFrameBuff", "GetVideoData", "ClearMediacodecVideoBuff", "SetAudioFrameBuff", "GetAudioFrameBuff",
          "GetAudioData", "GetFirstAudioFrame", "ClearNativeAudioBuff", "InsertYUVFrame", "DispatchCmd", "HandleCmd",
          "MainNotifyVideoMod", "MainNotifyCreatePlayer", "MainNotifyDestroyPlayer", "MainNotifySetResolution",
          "MainNotifyConnectStatus", "MainNotifyConnectHostInfo", "MainNotifyResettEncoderResult", "NotifyMainRotate",
          "MainSetVideoRotate", "NotifyAudioStop", "OnSampleFrameCallback", "FbThreadMutexInit", "FrameMemAlloc",
          "FrameMemFree", "FrameMemResetStats", "PutSenderSetupAckCb", "GetSenderSetupAckCb", "MainLogCallback",
          "VideoCallbacks", "AudioCallbacks", "Srv_SndTcp_FUN", "TcpRecvPacket_API", "TcpSendPacket_API",
          "MAINInterface_ConnectOperation", "MAINInterface_ResetConnectEncoder", "MAINInterface_ResetAllEncoder",
          "MAINInterface_SenderSetup", "MAINInterface_ReqPFU", "MAIN_GetConnectType",
          "MAINInterface_GetSndTranFeature", "MAINInterface_StopAllMedia", "MAINInterface_WriteTouchData",
          "FecReceiverInit", "FecReceiverUninit", "FecReceiverWriteSlice", "FecSetOnFrameCallback",
          "FecReceiverSetLogCallback"}) {
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    }
    // This is the mangled name of mirrorsink::lib(), an internal C++ function that must stay
    // hidden.
    EXPECT_EQ(dlsym(handle, "_ZN10mirrorsink3libEv"), nullptr);
    auto version = reinterpret_cast<const char* (*)()>(dlsym(handle, "MAINInterface_GetVersionInfo"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), "MS_MAIN V1.0.9 Jun  1 2021 17:06:55");
    dlclose(handle);
}

}  // namespace
