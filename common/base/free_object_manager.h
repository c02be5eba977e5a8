#pragma once
// The host's deferred-free thread. Code that replaces a shared list (viewers,
// cases, cycle teams, desktop sharers) or removes a tile item hands the old
// object here; it is released some seconds later, so other threads still
// holding it can finish with it. The same thread checks that the local control
// server still answers and asks the main form to restart it when it does not.
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "common/base/tthread.h"

// What the check sends the control server: a login of the host itself with
// no user and no password, on this PC. The server answers it (any answer
// means alive) and does not count or log it as a console's login attempt.
std::vector<uint8_t> controlServerProbe();

class TThread_FreeObject_Manager : public TThread {
public:
    // How elements of a list, or an item, are released (stored by callers: never renumber).
    enum EFreeItemKind : uint8_t {
        kFreePlainRecord = 0,     // list elements deleted as the type they were handed over with
        kFreeCycleTeam = 1,       // list elements released by the cycle-team manager
        kFreeDesktopSharer = 2,   // list elements released by the desktop-sharer manager
        kFreeTileItem = 100,      // item posted to the main form (lParam 0)
        kFreeCaseListItem = 101,  // item posted to the main form (lParam 1)
    };
    using PostToMainForm = std::function<void(int message, intptr_t wParam, intptr_t lParam)>;
    using Releaser = void (*)(void* element);

    struct Settings {
        uint16_t controlServerPort = 32123;
        uint32_t passMs = 1000;            // one countdown step of the delays
        uint32_t checkEveryMs = 4000;      // control-server checks are more than this apart
        // A control server that was just started needs time before it answers; and
        // one missed answer is no reason to restart it.
        uint32_t graceAfterStartMs = 15000;
        int failuresBeforeRestart = 3;
    };

    // Starts the thread; it lives as long as the process (or until Close).
    TThread_FreeObject_Manager(PostToMainForm post, Settings settings);
    explicit TThread_FreeObject_Manager(PostToMainForm post) : TThread_FreeObject_Manager(std::move(post), Settings{}) {}

    // The list (its elements) belongs to the manager from now on; the caller puts a new list in its place.
    template <class T>
    void AddList(std::vector<T*>&& List_ti, uint8_t ItemKind_u8i, bool FreeItem_b8i, uint32_t DelayTime_u32i) {
        std::vector<void*> elements(List_ti.begin(), List_ti.end());
        List_ti.clear();
        // An untyped list cannot be deleted here: only its kind's registered releaser frees it.
        Releaser deletePlain = nullptr;
        if constexpr (!std::is_void_v<T>) deletePlain = [](void* p) { delete static_cast<T*>(p); };
        queue(std::move(elements), nullptr, deletePlain, ItemKind_u8i, FreeItem_b8i, DelayTime_u32i, true);
    }
    void AddItem(void* Item_pi, uint8_t ItemKind_u8i, bool FreeItem_b8i, uint32_t DelayTime_u32i);

    // The managers of cycle teams and desktop sharers register how their records are released.
    static void RegisterListReleaser(uint8_t kind, Releaser release);

    // Called by whoever (re)starts the control server: the check waits its grace period.
    void NoteControlServerStarted();
    // The check's patience, once the configuration is read (it starts later than this thread).
    void SetControlServerCheck(uint32_t graceAfterStartMs, uint32_t checkEveryMs, int failuresBeforeRestart);
    void Close() { Exit_b8m = true; }

    size_t QueuedCount();

protected:
    void Execute() override;

private:
    struct RFreeObjectItem {
        std::vector<void*> List_t;
        bool isList = false;
        void* Item_p = nullptr;
        Releaser deletePlain = nullptr;
        uint32_t DelayTime_u32 = 0;
        uint8_t ItemKind_u8 = 0;
        bool FreeItem_b8 = false;
    };
    void queue(std::vector<void*> list, void* item, Releaser deletePlain, uint8_t kind, bool freeItem,
               uint32_t delay, bool isList);
    bool takeDue(RFreeObjectItem& out);
    uint32_t checkEveryMs();
    void release(RFreeObjectItem& entry);
    void checkControlServer();
    bool controlServerAnswers();

    const PostToMainForm post_;
    Settings settings_;  // the check's fields under CS_tm
    std::atomic<bool> Exit_b8m{false};
    std::mutex CS_tm;  // guards List_Item_tm, startedAtMs_ and the check's settings
    std::vector<RFreeObjectItem> List_Item_tm;
    uint64_t startedAtMs_ = 0;  // last start of the control server
    int failuresInRow_ = 0;
};
