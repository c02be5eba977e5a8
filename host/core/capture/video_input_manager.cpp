#include "host/core/capture/video_input_manager.h"

#include "platform/log.h"
#include "platform/text.h"

namespace {
const platform::Log gLog("capture-input");
}

TDS_VideoInputManager::TDS_VideoInputManager(TDirect3D& renderer, std::unique_ptr<ICaptureBackend> backend,
                                             FFrameLimit limit)
    : renderer_(renderer), backend_(std::move(backend)), limit_(std::move(limit)) {
    Enumerate();
}

TDS_VideoInputManager::~TDS_VideoInputManager() = default;

void TDS_VideoInputManager::Enumerate() {
    const std::vector<TCaptureDevice> devices = backend_ ? backend_->ListDevices() : std::vector<TCaptureDevice>{};
    for (const TCaptureDevice& d : devices) {
        RVideoInputInfo input;
        input.Name_pc16 = platform::toUtf16(d.Name);
        input.ID_pc16 = InputIdentity(d.Name);
        for (const RVideoInputInfo& before : List_VideoInput_tm)
            if (before.Name_pc16 == input.Name_pc16) ++input.Head_r.Index_n32;
        for (const TCaptureFormat& f : d.Formats)
            input.Chain_Format.push_back({f.Fourcc, f.Width, f.Height, f.FrameTime100ns, f.Subtype});
        input.DefaultFormat = ChooseDefaultFormat(input.Chain_Format);
        List_DesktopInfo_tm.push_back(MakeSourceRecord(input, uint32_t(List_VideoInput_tm.size())));
        List_VideoInput_tm.push_back(std::move(input));
    }
    gLog.info("%zu capture inputs", List_VideoInput_tm.size());
}

void TDS_VideoInputManager::UpdateAlias(std::span<const RDesktopSharer_Info* const> List_Alias_ti) {
    for (RDesktopSharer_Info& record : List_DesktopInfo_tm) {
        for (const RDesktopSharer_Info* stored : List_Alias_ti) {
            if (!stored || stored->ID_pc16 != record.ID_pc16) continue;
            record.Head_r.CtrlOS_u8 = stored->Head_r.CtrlOS_u8;
            record.Alias_pc16 = stored->Alias_pc16;
            record.AlarmContent_pc16 = stored->AlarmContent_pc16;
            break;
        }
    }
}

std::optional<TCaptureDevice> TDS_VideoInputManager::FindDevice(const std::u16string& name, int32_t index) {
    int32_t seen = 0;
    for (TCaptureDevice& d : backend_->ListDevices())
        if (platform::toUtf16(d.Name) == name && seen++ == index) return std::move(d);
    return std::nullopt;
}

uint32_t TDS_VideoInputManager::StartPreview(int32_t Inputer_n32i, uint64_t PlayWindow_u64i) {
    if (PlayWindow_u64i == 0 || Inputer_n32i < 0 || size_t(Inputer_n32i) >= List_VideoInput_tm.size())
        return 0;
    const RVideoInputInfo& input = List_VideoInput_tm[size_t(Inputer_n32i)];
    if (!input.DefaultFormat_pr()) return 0;
    const auto device = FindDevice(input.Name_pc16, input.Head_r.Index_n32);
    if (!device) {
        gLog.warn("capture input %d is no longer there", Inputer_n32i);
        return 0;
    }
    auto preview = std::make_unique<TVideoIntupter>(renderer_, limit_ ? limit_() : TInputFrameLimit{});
    if (!preview->StartPreview(PlayWindow_u64i, &input, *backend_, *device)) return 0;
    do lastPreview_ = lastPreview_ == UINT32_MAX ? 1 : lastPreview_ + 1;
    while (previews_.count(lastPreview_));
    previews_.emplace(lastPreview_, std::move(preview));
    return lastPreview_;
}

void TDS_VideoInputManager::Run(uint32_t Handle_u32i) {
    if (const auto it = previews_.find(Handle_u32i); it != previews_.end()) it->second->Run();
}

void TDS_VideoInputManager::StopPreview(uint32_t Handle_u32i) {
    previews_.erase(Handle_u32i);  // the preview stops its stream as it goes
}

const TVideoIntupter* TDS_VideoInputManager::Preview(uint32_t Handle_u32i) const {
    const auto it = previews_.find(Handle_u32i);
    return it == previews_.end() ? nullptr : it->second.get();
}
