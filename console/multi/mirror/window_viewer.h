#pragma once
// One viewer of the current host's wall as the console mirrors it: a
// transparent control on the preview panel at the place the host's record
// gives (the live wall picture behind it shows the content), which the
// operator clicks, drags and drops sources onto. Sub-viewers lie on the same
// panel, placed from their parent viewer's rectangle. It builds the commands
// that start and stop content in its viewer; its state changes only when the
// host pushes new information.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/base/rect.h"
#include "host/viewers/face/viewer_info.h"

namespace console {

class TMirrorLink;

class TWindowViewer : public QWidget {
public:
    // panel: the control every mirrored viewer lies on.
    TWindowViewer(QWidget* panel, const TMirrorLink& link);
    ~TWindowViewer() override;

    // The logical parent: the panel, or a parent viewer (then this viewer lies
    // on that viewer's panel and follows it).
    void SetParent(QWidget* parent);
    QWidget* Parent_tp() const { return Parent_tm; }
    // The parent viewer, or nullptr for a top-level viewer.
    TWindowViewer* ParentViewer() const;

    // Takes the record and host text, places the viewer and keeps its wall
    // rectangle.
    void SetViwerInfoEx(const viewers::ViewerInfoEntry& info);
    const std::optional<viewers::ViewerInfoEntry>& ViwerInfoEx_prp() const { return info_; }
    // Only the record; the host text stays.
    void SetInfo(const viewers::RWindowViwerInfo& info);

    uint64_t ParentID_u64p() const { return info_ ? info_->info.ParentID_u64 : 0; }
    uint64_t ID_u64p() const { return info_ ? info_->info.ID_u64 : 0; }
    int32_t Index_n32p() const { return info_ ? info_->info.Index_n32 : 0; }
    uint64_t CycleTeamID_u64p() const { return info_ ? info_->info.CycleTeamID_u64 : 0; }
    void SetCycleTeamID_u64p(uint64_t id) {
        if (info_) info_->info.CycleTeamID_u64 = id;
    }
    uint8_t ViewerState_u8p() const { return info_ ? info_->info.ViewerState_u8 : 0; }
    bool ManualCreate_b8p() const { return info_ && info_->info.ManualCreate_b8; }
    bool Floating_b8p() const { return info_ && info_->info.Floating_b8; }
    bool Playing_b8p() const { return info_ && info_->info.Playing_b8; }
    bool Cycling_b8p() const { return info_ && info_->info.Cycling_b8; }
    bool Active_b8p() const { return info_ && info_->info.Active_b8; }
    uint8_t Volume_u8p() const { return info_ ? info_->info.Volume_u8 : 0; }
    bool Editing_b8p() const { return info_ && info_->info.Editing_b8; }
    void SetEditing_b8p(bool editing) {
        if (info_ && info_->info.Playing_b8) info_->info.Editing_b8 = editing;
    }
    int32_t ZOrder_n32p() const { return info_ ? info_->info.ZOrder_n32 : 0; }
    uint8_t PlayKind_Main_u8() const { return info_ ? info_->info.PlayKind_Main_u8 : 0; }
    uint16_t PlayKind_Sub_u16() const { return info_ ? info_->info.PlayKind_Sub_u16 : 0; }
    std::u16string Host_s16p() const { return info_ ? info_->host : std::u16string(); }
    void SetHost_s16p(const std::u16string& host) {
        if (info_ && !host.empty()) info_->host = host;
    }
    // A top-level viewer: ParentID 0 or all ones.
    bool TopLevel() const;

    // Split cell and bounds on the panel, from the fractions and the logical
    // parent's size (offset by a parent viewer's left and top).
    void Resize();
    // Wall pixels of the viewer for the split form's boxes.
    common::TRect BoundsRect_QDMX_rp() const;
    common::TRect WindowRect_Split_rp() const { return WindowRect_Split_rm; }
    void SetWindowRect_Split_rp(const common::TRect& r) { WindowRect_Split_rm = r; }
    common::TRect WindowBoundsrect_QDMX_rm() const { return WindowBoundsrect_QDMX_rm_; }
    common::TRect BoundsRect() const;
    void SetBoundsRect(const common::TRect& r);

    void Add_SubViewer(TWindowViewer* v);
    void Remove_SubViewer(TWindowViewer* v);
    const std::vector<TWindowViewer*>& SubViewers() const { return List_SubViewer_tm; }
    // Places every listed sub-viewer from its fractions, recursively, and
    // drops entries that are no longer sub-viewers of this one.
    void ResizeSubViewers();

    // Play commands; each goes only to the logged-in current host and, but
    // for StartCycle, the sound pair and StopPlay, needs a record. The result
    // says whether bytes went out (callers need not look).
    bool StartPlayScreencaster(const std::u16string& ID_s16i);
    bool StartPlayCamera(uint64_t ID_u64i, uint16_t Channel_u16);
    bool StartPlay_MediaFile(const std::u16string& MediaFile_s16i);
    bool SetVolume_MediaFile(uint8_t Volume_u8i);
    bool Start_WebViewer(const std::u16string& URL_s16i, uint8_t Kernel_u8i, bool TimedUpdate_b8i,
                         uint32_t UpdateTime_u32i);
    bool ShowPicture(const std::u16string& PictureFile_s16i);
    bool StartPlay_OfficeFile(uint8_t OfficeFileType_u8i, const std::u16string& OfficeFile_s16i);
    bool DockWindow(uint32_t WindowHandle_u32i);
    bool DockApp(uint64_t AppID_u64i, const std::u16string& AppFile_s16i, const std::u16string& CmdLine_s16i,
                 const std::u16string& AlarmContent_s16i);
    bool StartCycle(uint64_t CycleTeamID_u64i);
    bool OpenSound();
    bool CloseSound();
    bool StopPlay(bool StopCycle_b8i);

    std::function<void(TWindowViewer&)> OnResize_fm;

private:
    bool play(bool needsRecord, uint16_t subType, int16_t value16, int32_t value32,
              const std::function<void(common::ByteWriter&)>& body);
    bool depotPlay(uint8_t kind, std::u16string_view folder, const std::u16string& item, bool officeType,
                   uint8_t officeFileType);

    QWidget* panel_;
    const TMirrorLink& link_;
    QWidget* Parent_tm = nullptr;
    std::vector<TWindowViewer*> List_SubViewer_tm;
    std::optional<viewers::ViewerInfoEntry> info_;
    common::TRect WindowRect_Split_rm;
    common::TRect WindowBoundsrect_QDMX_rm_;
};

}  // namespace console
