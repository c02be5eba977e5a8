#include "common/base/free_object_manager.h"

#include <map>

#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "common/base/window_messages.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace {

const platform::Log gLog("free-objects");

// Items that are controls are destroyed on the main thread: posted there with this lParam.
struct PostedItemKind {
    uint8_t kind;
    intptr_t lParam;
};
constexpr PostedItemKind kPostedItemKinds[] = {
    {TThread_FreeObject_Manager::kFreeTileItem, 0},
    {TThread_FreeObject_Manager::kFreeCaseListItem, 1},
};

std::mutex gReleasersMutex;  // guards releasers()
std::map<uint8_t, TThread_FreeObject_Manager::Releaser>& releasers() {
    static auto* table = new std::map<uint8_t, TThread_FreeObject_Manager::Releaser>();
    return *table;
}

TThread_FreeObject_Manager::Releaser releaserFor(uint8_t kind) {
    std::lock_guard lock(gReleasersMutex);
    const auto it = releasers().find(kind);
    return it == releasers().end() ? nullptr : it->second;
}

}  // namespace

TThread_FreeObject_Manager::TThread_FreeObject_Manager(PostToMainForm post, Settings settings)
    : TThread(2048, "free-objects"), post_(std::move(post)), settings_(settings) {
    startedAtMs_ = platform::GetTickCount64();
    Resume();
}

void TThread_FreeObject_Manager::RegisterListReleaser(uint8_t kind, Releaser release) {
    std::lock_guard lock(gReleasersMutex);
    releasers()[kind] = release;
}

void TThread_FreeObject_Manager::AddItem(void* Item_pi, uint8_t ItemKind_u8i, bool FreeItem_b8i,
                                         uint32_t DelayTime_u32i) {
    queue({}, Item_pi, nullptr, ItemKind_u8i, FreeItem_b8i, DelayTime_u32i, false);
}

void TThread_FreeObject_Manager::queue(std::vector<void*> list, void* item, Releaser deletePlain, uint8_t kind,
                                       bool freeItem, uint32_t delay, bool isList) {
    RFreeObjectItem entry;
    entry.List_t = std::move(list);
    entry.isList = isList;
    entry.Item_p = item;
    entry.deletePlain = deletePlain;
    entry.DelayTime_u32 = delay;
    entry.ItemKind_u8 = kind;
    entry.FreeItem_b8 = freeItem;
    std::lock_guard lock(CS_tm);
    List_Item_tm.push_back(std::move(entry));
}

size_t TThread_FreeObject_Manager::QueuedCount() {
    std::lock_guard lock(CS_tm);
    return List_Item_tm.size();
}

void TThread_FreeObject_Manager::NoteControlServerStarted() {
    std::lock_guard lock(CS_tm);
    startedAtMs_ = platform::GetTickCount64();
    failuresInRow_ = 0;
}

void TThread_FreeObject_Manager::SetControlServerCheck(uint32_t graceAfterStartMs, uint32_t checkEveryMs,
                                                       int failuresBeforeRestart) {
    std::lock_guard lock(CS_tm);
    settings_.graceAfterStartMs = graceAfterStartMs;
    settings_.checkEveryMs = checkEveryMs;
    settings_.failuresBeforeRestart = failuresBeforeRestart;
}

void TThread_FreeObject_Manager::Execute() {
    uint64_t lastCheck = platform::GetTickCount64();
    while (!Exit_b8m) {
        PassGate();
        try {
            platform::Sleep(settings_.passMs);
            if (platform::GetTickCount64() - lastCheck > checkEveryMs()) {
                checkControlServer();
                lastCheck = platform::GetTickCount64();
            }
            {
                std::lock_guard lock(CS_tm);
                for (auto& entry : List_Item_tm)
                    if (entry.DelayTime_u32 > 0) --entry.DelayTime_u32;
            }
            for (;;) {
                platform::Sleep(1);  // a long queue must not monopolise a processor
                RFreeObjectItem due;
                if (!takeDue(due)) break;
                release(due);
            }
        } catch (const std::exception& e) {
            gLog.error("pass failed: %s", e.what());
        } catch (...) {
            gLog.error("pass failed");
        }
    }
}

uint32_t TThread_FreeObject_Manager::checkEveryMs() {
    std::lock_guard lock(CS_tm);
    return settings_.checkEveryMs;
}

bool TThread_FreeObject_Manager::takeDue(RFreeObjectItem& out) {
    std::lock_guard lock(CS_tm);
    for (auto it = List_Item_tm.begin(); it != List_Item_tm.end(); ++it) {
        if (it->DelayTime_u32 != 0) continue;
        out = std::move(*it);
        List_Item_tm.erase(it);
        return true;
    }
    return false;
}

void TThread_FreeObject_Manager::release(RFreeObjectItem& entry) {
    if (entry.isList) {
        const Releaser release = entry.ItemKind_u8 == kFreePlainRecord ? entry.deletePlain : releaserFor(entry.ItemKind_u8);
        for (void*& element : entry.List_t) {
            void* e = element;
            element = nullptr;
            if (!e || !entry.FreeItem_b8 || !release) continue;  // other kinds: only dropped from the list
            try {
                release(e);
            } catch (...) {
                gLog.warn("releasing an element of kind %u failed; the next follows", entry.ItemKind_u8);
            }
        }
        return;
    }
    if (!entry.FreeItem_b8 || !entry.Item_p) return;
    for (const auto& posted : kPostedItemKinds) {
        if (posted.kind != entry.ItemKind_u8) continue;
        try {
            post_(kMsgFreeObject, reinterpret_cast<intptr_t>(entry.Item_p), posted.lParam);
        } catch (...) {
            gLog.warn("posting an item of kind %u to the main form failed", entry.ItemKind_u8);
        }
    }
}

void TThread_FreeObject_Manager::checkControlServer() {
    {
        std::lock_guard lock(CS_tm);
        if (platform::GetTickCount64() - startedAtMs_ < settings_.graceAfterStartMs) return;
    }
    if (controlServerAnswers()) {
        failuresInRow_ = 0;
        return;
    }
    int failuresBeforeRestart;
    {
        std::lock_guard lock(CS_tm);
        failuresBeforeRestart = settings_.failuresBeforeRestart;
    }
    if (++failuresInRow_ < failuresBeforeRestart) {
        gLog.warn("control server on port %u did not answer (%d in a row)", settings_.controlServerPort,
                  failuresInRow_);
        return;
    }
    gLog.warn("control server on port %u did not answer %d times in a row; asking for a restart",
              settings_.controlServerPort, failuresInRow_);
    failuresInRow_ = 0;
    post_(kMsgRestartControlServer, 0, 0);
}

std::vector<uint8_t> controlServerProbe() {
    common::ByteWriter probe;
    auto head = makeHead(kMainSession, 0, kComponentHost, kComponentControlServer, 32);
    head.ACK_b8 = 1;
    head.Session_u16 = 0;
    head.writeTo(probe);
    writeCountedString(probe, u"");
    writeCountedString(probe, u"");
    return probe.take();
}

// Any 24-byte answer means alive.
bool TThread_FreeObject_Manager::controlServerAnswers() {
    TClientSocket_TCP socket;
    socket.SetIP_s8p("127.0.0.1");
    socket.SetPort_u16p(settings_.controlServerPort);
    if (!socket.Open(false, 2000) && !socket.Open(false, 2000)) return false;
    const auto probe = controlServerProbe();
    if (socket.SendBuf(probe.data(), static_cast<int32_t>(probe.size())) != static_cast<int32_t>(probe.size()))
        return false;
    uint8_t answer[kMessageHeadSize];
    const bool answered = socket.Receive_AppointSizeData(answer, sizeof answer, 4000);
    socket.Close();
    return answered;
}
