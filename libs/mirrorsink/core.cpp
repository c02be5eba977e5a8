// Library start and stop, the host's callback tables, the frame queues, the
// command thread and the render threads.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>

#include "libs/mirrorsink/internal.h"

extern "C" {
// Moves media and events from the library's producers to the host's callbacks. Video and audio
// blocks are copied into locked queues, and one render thread per video slot plus one for audio
// hand them on once that output is marked ready. Events become commands that a separate thread
// turns into host calls, and some of these commands also set the ready flags. Init fills the
// callback tables before it starts the threads, so the tables can be called without null checks.
// Destroy clears the shared running flag, joins the threads and then frees what they used.
MirrorSinkVideoCallbacks VideoCallbacks;
MirrorSinkAudioCallbacks AudioCallbacks;
}

namespace mirrorsink {
namespace {

constexpr const char* kBanner = "MS_MAIN V1.0.9 Jun  1 2021 17:06:55";
// The keep limits are compared before a block is added, so a queue can hold one more than the
// number: audio settles at 101 blocks.
constexpr size_t kAudioKeep = 100;
constexpr size_t kVideoOverflow = 600;
constexpr size_t kYuvKeep = 30;

// Stays false until Init has stored a usable MainLog; until then log calls return without touching
// the host table.
std::atomic<bool> logInstalled{false};

// Empty callbacks for slots the host leaves null. Their signatures must match the table members
// exactly, because fill deduces a single type from both arguments.
void noVideoStatus(int, int, int) {}
void noConnState(int, int, int, const char*) {}
void noHostInfo(int, int, const char*) {}
void noResetResult(int, int) {}
void noLog(int, const char*) {}
int noSetup(int, int) { return 0; }
void noCleanup(int) {}
void noSubmit(int, const uint8_t*, int) {}
void noResolution(int, int, int) {}
void noRotate(int, int) {}
int noArInit() { return 0; }
void noArCleanup() {}
void noSample(const uint8_t*, int) {}

MirrorSinkVideoCallbacks noVideo{noSetup, noCleanup, noSubmit, noResolution, noRotate};
MirrorSinkAudioCallbacks noAudio{noArInit, noArCleanup, noSample};

template <typename F>
void fill(F& slot, F noop) {
    if (slot == nullptr) slot = noop;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void freeBlocks(std::deque<Block>& q) {
    for (Block& b : q) std::free(b.data);
    q.clear();
}

// The caller holds q.lock. These blocks came from FrameMemAlloc, so they go back through
// FrameMemFree to keep the byte count right.
void dropVideoFrames(VideoQueue& q) {
    for (Block& b : q.frames) FrameMemFree(b.data, static_cast<size_t>(b.length));
    q.frames.clear();
}

bool validSlot(int slot) { return slot >= 0 && slot < kVideoSlots; }

// Pointing cmd.e at the caller's text is enough here, since DispatchCmd copies the text before it
// returns.
void postCommand(uint8_t type, int a, int b, int c, const char* e) {
    MirrorSinkCmd cmd{};
    cmd.type = type;
    cmd.a = a;
    cmd.b = b;
    cmd.c = c;
    cmd.e = e;
    DispatchCmd(&cmd, sizeof cmd);
}

// While the slot is not ready its frames stay queued. Once it is ready the loop takes frames
// without sleeping until the queue is empty, then looks again every 15 ms.
void videoRenderThread(int slot) {
    Library& g = lib();
    log(5, "video render thread %d start \n", slot);
    while (g.running) {
        if (!g.videoReady[slot]) {
            sleepMs(10);
        } else if (GetVideoFrameBuff(slot) == 0) {
            sleepMs(15);
        }
    }
    log(5, "video render thread %d exit \n", slot);
}

void audioRenderThread() {
    Library& g = lib();
    while (g.running) {
        if (!g.audioReady || GetAudioFrameBuff() == 0) sleepMs(10);
    }
}

void commandThread() {
    Library& g = lib();
    log(5, "proc thead start \n");
    while (g.running) {
        QueuedCmd item;
        bool got = false;
        {
            // The lock covers just the removal. HandleCmd runs after it is released, so a host
            // callback may post further commands without blocking on this lock.
            std::lock_guard<std::mutex> hold(g.cmdLock);
            if (!g.commands.empty()) {
                item = std::move(g.commands.front());
                g.commands.pop_front();
                got = true;
            }
        }
        if (!got) {
            sleepMs(10);
            continue;
        }
        // The pointer is set after the move into item, because moving a short string can change
        // where its characters live. It stays valid until this round of the loop ends, so a host
        // that needs the text later has to copy it.
        if (item.hasText) item.cmd.e = item.text.c_str();
        HandleCmd(&item.cmd);
    }
    log(5, "proc thread exit... \n");
}

// Runs after the threads are joined. Each queue has its own lock, released before the next is
// taken, and the video counters go back to 0 so that a new start begins a fresh rate window.
void freeQueues() {
    Library& g = lib();
    for (VideoQueue& q : g.video) {
        std::lock_guard<std::mutex> hold(q.lock);
        dropVideoFrames(q);
        q.overflow = false;
        q.frameCount = 0;
        q.windowStartUs = 0;
    }
    for (YuvQueue& q : g.yuv) {
        std::lock_guard<std::mutex> hold(q.lock);
        freeBlocks(q.pictures);
    }
    {
        std::lock_guard<std::mutex> hold(g.audioLock);
        freeBlocks(g.audio);
    }
    {
        std::lock_guard<std::mutex> hold(g.cmdLock);
        g.commands.clear();
    }
    std::lock_guard<std::mutex> hold(g.ackLock);
    g.acks.clear();
}

}  // namespace

Library& lib() {
    static Library* library = new Library;  // outlives every thread, also at exit
    return *library;
}

// Steady clock time, good for measuring spans and not for telling the time of day.
int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t nowMs() { return nowUs() / 1000; }

void vlog(int level, const char* format, va_list values) {
    if (!logInstalled) return;
    char text[1024];
    // Text beyond 1023 characters is cut, and the result stays null-terminated.
    std::vsnprintf(text, sizeof text, format, values);
    lib().param.MainLog(level, text);
}

void log(int level, const char* format, ...) {
    va_list values;
    va_start(values, format);
    vlog(level, format, values);
    va_end(values);
}

}  // namespace mirrorsink

using namespace mirrorsink;

extern "C" {

// Returns 0 when all threads run and -1 for a null param, a library still running, or a thread
// that fails to start. Null members of the caller's own structs are filled in place before the
// copy, so these structs must be writable.
int MirrorSinkLibInit(MirrorSinkParam* param, MirrorSinkVideoCallbacks* video, MirrorSinkAudioCallbacks* audio) {
    Library& g = lib();
    if (param == nullptr) {
        log(0, "[%s:%d] pstParam = NULL", __func__, __LINE__);
        return -1;
    }
    // The thread list is checked too, since a cleared running flag does not yet mean the old
    // threads are joined. Destroy empties the list, after which Init may be called again.
    if (g.running || !g.threads.empty()) {
        log(1, "MirrorSinkLibInit: already running \n");
        return -1;
    }
    fill(param->NotifyVideoStatus, noVideoStatus);
    fill(param->NtfyConnState, noConnState);
    fill(param->NtfyConnHostInfo, noHostInfo);
    fill(param->NtfyResetEncoderResult, noResetResult);
    fill(param->MainLog, noLog);
    if (video == nullptr) video = &noVideo;
    fill(video->DrSetup, noSetup);
    fill(video->DrCleanup, noCleanup);
    fill(video->DrSubmitDecodeUnit, noSubmit);
    fill(video->NotifyResolution, noResolution);
    fill(video->NotifyRotate, noRotate);
    if (audio == nullptr) audio = &noAudio;
    fill(audio->ArInit, noArInit);
    fill(audio->ArCleanup, noArCleanup);
    fill(audio->ArDecodeAndPlaySample, noSample);

    g.param = *param;
    // Clamped to 1 to 4: 0 gives 1 and 7 gives 4. The connection limit below works differently, as
    // a value out of range becomes the maximum.
    g.mediaLimit = param->mediaLimit <= 0 ? 1 : (param->mediaLimit > 4 ? 4 : param->mediaLimit);
    g.connectLimit = (param->connectLimit < 1 || param->connectLimit > kMaxConnections) ? kMaxConnections
                                                                                          : param->connectLimit;
    g.serverPort = param->serverPort <= 0 ? 10000 : param->serverPort;
    // The tables are copied before any thread starts, so later changes to the host's structs have
    // no effect here.
    VideoCallbacks = *video;
    AudioCallbacks = *audio;
    logInstalled = true;

    resetConnections();
    for (auto& ready : g.videoReady) ready = false;
    g.audioReady = false;
    // Must be set before the threads start, as their loops test it first and would end at once.
    g.running = true;
    log(3, "Version Info: %s \n", kBanner);
    FecSetOnFrameCallback(OnSampleFrameCallback);
    createHostSockets();

    bool started = startServerThreads();
    // Stops at the first failure and skips the remaining starts. Destroy then joins the threads
    // that did start and releases the rest.
    for (int slot = 0; started && slot < kVideoSlots; ++slot) {
        started = startThread("======video_decode_renderer_thread create failed\n", videoRenderThread, slot);
    }
    started = started && startThread("======audio_play_thread create failed\n", audioRenderThread) &&
              startThread("======cmd_proc_thread create failed\n", commandThread);
    if (!started) {
        MirrorSinkLibDestroy();
        return -1;
    }
    return 0;
}

// Must not be called from a callback that runs on one of the library's threads, because that
// thread would then have to join itself.
int MirrorSinkLibDestroy(void) {
    Library& g = lib();
    g.running = false;
    log(3, "======stop all \n");
    // Every thread sees the cleared flag within its own bounded wait; the
    // sockets close only after, so no thread ever waits on a number the
    // host may already have reused.
    for (std::thread& t : g.threads) {
        if (t.joinable()) t.join();
    }
    g.threads.clear();
    closeHostSockets();
    freeTransports();
    resetConnections();
    freeQueues();
    log(3, "------main_destroy \n");
    return 0;
}

const char* MAINInterface_GetVersionInfo(void) { return kBanner; }

// Counts the requested size, so a request for 0 returns a real block but adds nothing to the
// total.
void* FrameMemAlloc(size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) lib().videoBytes += static_cast<int64_t>(size);
    return block;
}

// The size must be the one given to FrameMemAlloc, since the block does not carry it and the total
// would drift.
void FrameMemFree(void* block, size_t size) {
    if (block == nullptr) return;
    std::free(block);
    lib().videoBytes -= static_cast<int64_t>(size);
}

void FrameMemResetStats(void) {
    int64_t bytes = lib().videoBytes.exchange(0);
    if (bytes != 0) log(3, "video frame memory in use: %lld \n", static_cast<long long>(bytes));
}

void FbThreadMutexInit(void) {
    // The queue locks are members of the library state and exist from its
    // first use; there is nothing left to create.
}

// Copies one unit that begins with a start code into the slot's queue, so the caller keeps its
// buffer. Returns -1 for a bad slot alone; refused data and a failed allocation give 0, so 0 does
// not prove that the frame was queued.
int SetVideoFrameBuff(int slot, const uint8_t* data, int length, int sourceTag) {
    if (!validSlot(slot)) return -1;
    if (data == nullptr || length < 4) return 0;
    int codeLength = 0;
    if (data[0] == 0 && data[1] == 0 && data[2] == 1) {
        codeLength = 3;
    } else if (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) {
        codeLength = 4;
    }
    // A unit needs at least one byte after the start code, because the type is read from there.
    // Four bytes 0 0 0 1 are refused.
    if (codeLength == 0 || length <= codeLength) {
        log(1, "unkwn naluType: 0x%x 0x%x 0x%x 0x%x\n", data[0], data[1], data[2], data[3]);
        return 0;
    }
    // The low five bits hold the type in H.264: 0x67 & 0x1F is 7, a sequence parameter set.
    // Decoding can start afresh from there, so the older frames are dropped.
    int nalType = data[codeLength] & 0x1F;
    VideoQueue& q = lib().video[slot];
    std::lock_guard<std::mutex> hold(q.lock);
    if (nalType == 7) {
        dropVideoFrames(q);
        q.overflow = false;
    } else if (sourceTag == 3 && q.overflow) {
        dropVideoFrames(q);
        q.overflow = false;
    }
    // Overflow only raises a flag: the 602nd frame finds 601 queued and sets it, yet is still
    // added. The backlog goes when a type 7 unit or a frame with source tag 3 arrives.
    if (q.frames.size() > kVideoOverflow) q.overflow = true;
    auto* copy = static_cast<uint8_t*>(FrameMemAlloc(static_cast<size_t>(length)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, data, static_cast<size_t>(length));
    q.frames.push_back({copy, length});

    int64_t now = nowUs();
    if (q.windowStartUs == 0) q.windowStartUs = now;
    ++q.frameCount;
    double seconds = static_cast<double>(now - q.windowStartUs) / 1e6;
    // Needs both more than 10 frames and 5 seconds, so a slow stream keeps its window open longer.
    // 150 frames in 5.0 s are logged as 30.000 FPS.
    if (q.frameCount > 10 && seconds >= 5.0) {
        log(4, "video_id=%d, recv %d frames in %3.1f s => %6.3f FPS\n", slot, q.frameCount, seconds,
            q.frameCount / seconds);
        q.windowStartUs = now;
        q.frameCount = 0;
    }
    return 0;
}

// Returns the length of the frame handed on, or 0 for an empty queue or a bad slot, which makes
// the render thread sleep.
int GetVideoFrameBuff(int slot) {
    if (!validSlot(slot)) return 0;
    VideoQueue& q = lib().video[slot];
    Block b;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (q.frames.empty()) return 0;
        b = q.frames.front();
        q.frames.pop_front();
    }
    // The host is called with the queue lock released, so producers can go on adding frames during
    // a slow decode. The block is freed right after, so the host must not keep the pointer.
    GetVideoData(slot, b.data, b.length);
    FrameMemFree(b.data, static_cast<size_t>(b.length));
    return b.length;
}

int GetVideoData(int slot, const uint8_t* data, int length) {
    VideoCallbacks.DrSubmitDecodeUnit(slot, data, length);
    return 0;
}

void ClearMediacodecVideoBuff(int slot) {
    if (!validSlot(slot)) return;
    VideoQueue& q = lib().video[slot];
    std::lock_guard<std::mutex> hold(q.lock);
    dropVideoFrames(q);
}

int SetAudioFrameBuff(const uint8_t* data, int length) {
    if (data == nullptr || length <= 0) return 0;
    auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (copy == nullptr) {
        log(1, "SetAudioFrameBuff mallloc ret null: size=%d \n", length);
        return -1;
    }
    std::memcpy(copy, data, static_cast<size_t>(length));
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.audioLock);
    // The oldest block makes way for the new one, which bounds the delay when playback falls
    // behind.
    if (g.audio.size() > kAudioKeep) {
        std::free(g.audio.front().data);
        g.audio.pop_front();
    }
    g.audio.push_back({copy, length});
    return 0;
}

int GetAudioFrameBuff(void) {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.audioLock);
    if (g.audio.empty()) return 0;
    Block b = g.audio.front();
    g.audio.pop_front();
    GetAudioData(b.data, b.length);
    std::free(b.data);
    return b.length;
}

int GetAudioData(const uint8_t* data, int length) {
    AudioCallbacks.ArDecodeAndPlaySample(data, length);
    return 0;
}

// Passes the block to the caller, who must release it with std::free; it is not counted as video
// memory. An empty queue gives length 0 and a null block, while a null frame returns 0 and leaves
// the queue alone.
int GetFirstAudioFrame(MirrorSinkAudioFrame* frame) {
    if (frame == nullptr) return 0;
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.audioLock);
    frame->kind = 0;
    if (g.audio.empty()) {
        frame->length = 0;
        frame->block = nullptr;
        return 0;
    }
    Block b = g.audio.front();
    g.audio.pop_front();
    frame->length = b.length;
    frame->block = b.data;
    return b.length;
}

void ClearNativeAudioBuff(void) {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.audioLock);
    freeBlocks(g.audio);
}

int InsertYUVFrame(int slot, const uint8_t* data, int length, int width, int height) {
    if (!validSlot(slot)) return -1;
    if (data == nullptr || length <= 0) return 0;
    // The picture's size goes in front of its bytes.
    auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 8));
    if (copy == nullptr) {
        log(1, "InsertYUVFrame mallloc ret null: size=%d \n", length);
        return 0;
    }
    std::memcpy(copy, &width, 4);
    std::memcpy(copy + 4, &height, 4);
    std::memcpy(copy + 8, data, static_cast<size_t>(length));
    YuvQueue& q = lib().yuv[slot];
    std::lock_guard<std::mutex> hold(q.lock);
    // With 31 pictures waiting the whole queue is dropped, not just the oldest, and the new
    // picture is then the only one.
    if (q.pictures.size() > kYuvKeep) freeBlocks(q.pictures);
    // The stored length leaves out the 8 bytes in front: a picture of 115200 bytes sits in a block
    // of 115208, with its pixels from offset 8.
    q.pictures.push_back({copy, length});
    return 0;
}

// Source tag 2 does not trigger the drop on overflow, so for these frames a type 7 unit is what
// empties a full queue.
int OnSampleFrameCallback(int slot, const uint8_t* data, int length) {
    return SetVideoFrameBuff(slot, data, length, 2);
}

// Takes its own copy of the command and its text, so the caller may release both on return. The
// size must equal that of the struct, which refuses callers built with another layout. A return of
// 0 means queued, not handled.
int DispatchCmd(const MirrorSinkCmd* cmd, int size) {
    if (cmd == nullptr || size != static_cast<int>(sizeof(MirrorSinkCmd))) return -1;
    QueuedCmd item;
    item.cmd = *cmd;
    if (cmd->e != nullptr) {
        item.text = cmd->e;
        item.hasText = true;
    }
    item.cmd.e = nullptr;
    Library& g = lib();
    try {
        std::lock_guard<std::mutex> hold(g.cmdLock);
        g.commands.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int HandleCmd(const MirrorSinkCmd* cmd) {
    Library& g = lib();
    // Host callbacks that take text get an empty string instead of null.
    const char* e = cmd->e != nullptr ? cmd->e : "";
    switch (cmd->type) {
        case 2:
            g.param.NotifyVideoStatus(cmd->a, cmd->b, cmd->c);
            if (cmd->c == 5) {
                // The host's audio is set up before the flag lets the audio thread deliver
                // samples.
                AudioCallbacks.ArInit();
                g.audioReady = true;
            }
            break;
        case 3:
            VideoCallbacks.DrSetup(cmd->a, cmd->b);
            // Raised after DrSetup has returned, so the render thread does not submit frames to a
            // decoder still being set up.
            if (validSlot(cmd->a)) g.videoReady[cmd->a] = true;
            break;
        case 4:
            // The flag goes down before DrCleanup, so the render thread's next check finds the
            // slot closed.
            if (validSlot(cmd->a)) g.videoReady[cmd->a] = false;
            VideoCallbacks.DrCleanup(cmd->a);
            break;
        case 5:
            // Repeats the fallback of MainNotifySetResolution, because a command can also arrive
            // straight through DispatchCmd. One missing side replaces both: 1280 by 0 becomes 1920
            // by 1080.
            if (cmd->b == 0 || cmd->c == 0) {
                VideoCallbacks.NotifyResolution(cmd->a, 1920, 1080);
            } else {
                VideoCallbacks.NotifyResolution(cmd->a, cmd->b, cmd->c);
            }
            break;
        case 11: g.param.NtfyConnState(cmd->a, cmd->b, cmd->c, e); break;
        case 14: g.param.NtfyConnHostInfo(cmd->a, cmd->b, e); break;
        case 15: g.param.NtfyResetEncoderResult(cmd->a, cmd->b); break;
        case 17: VideoCallbacks.NotifyRotate(cmd->a, cmd->b); break;
        default: break;
    }
    return 0;
}

void MainNotifyVideoMod(int a, int b, int c) { postCommand(2, a, b, c, nullptr); }
void MainNotifyCreatePlayer(int a, int b, int c) { postCommand(3, a, b, c, nullptr); }
void MainNotifyDestroyPlayer(int a) { postCommand(4, a, 0, 0, nullptr); }
void MainNotifySetResolution(int a, int width, int height) {
    if (width == 0 || height == 0) {
        width = 1920;
        height = 1080;
    }
    postCommand(5, a, width, height, nullptr);
}
void MainNotifyConnectStatus(int a, int b, int c, const char* e) { postCommand(11, a, b, c, e); }
void MainNotifyConnectHostInfo(int a, int b, const char* e) { postCommand(14, a, b, 0, e); }
void MainNotifyResettEncoderResult(int a, int b) { postCommand(15, a, b, 0, nullptr); }

// The rotation is stored on the calling thread at once, while the host hears of it later from the
// command thread.
void NotifyMainRotate(int slot, int degrees) {
    MainSetVideoRotate(slot, degrees);
    postCommand(17, slot, degrees, 0, nullptr);
}

void MainSetVideoRotate(int slot, int degrees) {
    if (!validSlot(slot)) return;
    Library& g = lib();
    int owner = g.slotOwner[slot];
    // A negative owner means that no connection holds the slot, and the rotation is then not
    // stored.
    if (owner >= 0 && g.conns[owner].inUse) g.conns[owner].rotation = degrees;
}

void NotifyAudioStop(void) {
    std::lock_guard<std::recursive_mutex> hold(lib().stateLock);
    stopAudioShare();
}

// A second callback under the same key replaces the first.
void PutSenderSetupAckCb(uint32_t key, MirrorSinkSetupAck callback) {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.ackLock);
    g.acks[key] = callback;
}

// Each stored callback is given out once: it is removed as it is returned, so asking again for the
// key gives null until another is put.
MirrorSinkSetupAck GetSenderSetupAckCb(uint32_t key) {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.ackLock);
    auto it = g.acks.find(key);
    if (it == g.acks.end()) return nullptr;
    MirrorSinkSetupAck callback = it->second;
    g.acks.erase(it);
    return callback;
}

void MainLogCallback(int level, const char* format, ...) {
    va_list values;
    va_start(values, format);
    vlog(level, format, values);
    va_end(values);
}

}  // extern "C"
