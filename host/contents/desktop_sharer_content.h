#pragma once
// A shared desktop shown in a viewer (content kind 4): a sharing PC's picture,
// which the share receiver draws into the viewer's own window, or one of the
// wall PC's capture inputs, which its preview draws there. The content holds
// no picture: it asks the desktop-sharer manager to connect and to stop, and
// while a console edits it, carries the wall PC's mouse and keys to the
// sharing PC.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/base/bytes.h"
#include "host/core/capture/desktop_sharer_info.h"
#include "host/viewers/viewer/viewer_content.h"

namespace contents {

constexpr uint8_t kContentKindSharedDesktop = 4;

// The mouse event record the sharing PC takes (32 bytes).
struct RMouseEvent {
    int32_t Event_n32 = 0;        // 0 down, 1 move, 2 up, 3 wheel
    uint8_t PlayKind_Main_u8 = 0;
    uint8_t PlayKind_Sub_u8 = 0;  // low byte of the viewer's sub kind
    uint8_t DevKind_u8 = 0;
    uint8_t Button_e8 = 0;        // 0 left, 1 right, 2 middle
    uint16_t Shift_e16 = 0;
    int32_t WheelDelta_n32 = 0;
    uint16_t Width_u16 = 0, Height_u16 = 0;
    int32_t X_n32 = 0, Y_n32 = 0;
    static constexpr size_t kSize = 32;
    void writeTo(common::ByteWriter& w) const;
};

// The key event record (16 bytes).
struct RKeyEvent {
    int32_t Event_n32 = 0;  // 0 down, 1 character, 2 up
    uint8_t PlayKind_Main_u8 = 0;
    uint8_t PlayKind_Sub_u8 = 0;
    uint8_t DevKind_u8 = 0;
    uint16_t Key_u16 = 0;
    uint16_t Shift_e16 = 0;
    static constexpr size_t kSize = 16;
    void writeTo(common::ByteWriter& w) const;
};

// What the content asks of the desktop-sharer manager and the host.
struct DesktopSharerLinks {
    // The sharer or capture input of that id, as the manager knows it now; null: unknown.
    std::function<const RDesktopSharer_Info*(const std::u16string& id)> Get_DesktopInfo;
    // The share receiver runs and holds its caption.
    std::function<bool()> receiverPresent;
    std::function<bool(const std::u16string& id, uint64_t viewerId, uint64_t window)> StartConnect;
    std::function<bool(const std::u16string& id, uint64_t viewerId, uint64_t window)> StopConnect;
    std::function<bool(const std::u16string& id, uint64_t viewerId, const RMouseEvent& event)> SendMouseEvent;
    std::function<bool(const std::u16string& id, uint64_t viewerId, const RKeyEvent& event)> SendKeyEvent;
    // A capture input: its preview into the window (0: not started).
    std::function<uint32_t(int32_t input, uint64_t window)> StartPreview;
    std::function<void(uint32_t handle)> Run;
    std::function<void(uint32_t handle)> StopPreview;
    // Speaks a text on the wall PC; false when it could not.
    std::function<bool(const std::u16string& text)> speak;
};

class TDesktopSharer : public viewers::ViewerContent {
public:
    explicit TDesktopSharer(const DesktopSharerLinks& links) : links_(links) {}
    ~TDesktopSharer() override { stop(); }

    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    std::u16string failure() const override { return failure_; }
    viewers::PlayResult startRefusal() const override { return refusal_; }
    void stop() override;

    bool startClientEdit() override;
    bool stopClientEdit() override;
    bool editing() const override { return editing_; }
    void stopEdit() override { editing_ = false; }
    void remoteMouse(const viewers::RemoteMouse& m) override;
    void remoteKey(const viewers::RemoteKey& k) override;

    // The sharer's alarm text, spoken on the wall PC; false when it has none.
    bool AlarmSpeak();
    bool Started_b8p() const { return started_; }
    bool CaptureInput_b8p() const { return preview_ != 0; }

private:
    bool refuse(viewers::PlayResult why, std::u16string text);

    const DesktopSharerLinks& links_;
    std::u16string id_;
    uint64_t viewerId_ = 0;
    uint64_t window_ = 0;
    uint8_t developer_ = 0;
    std::u16string alarm_;
    uint32_t preview_ = 0;
    bool started_ = false;
    bool editing_ = false;
    std::u16string failure_;
    viewers::PlayResult refusal_ = viewers::PlayResult::ContentFailed;
};

// The viewers' maker for kind 4; links outlives the viewers.
void registerDesktopSharerContent(viewers::ContentMakers& makers, const DesktopSharerLinks& links);

}  // namespace contents
