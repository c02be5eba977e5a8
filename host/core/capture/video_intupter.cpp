#include "host/core/capture/video_intupter.h"

#include "host/core/capture/direct3d.h"
#include "platform/log.h"

namespace {
const platform::Log gLog("capture-input");
}

TVideoIntupter::TVideoIntupter(TDirect3D& renderer, TInputFrameLimit limit) : renderer_(renderer), limit_(limit) {}

TVideoIntupter::~TVideoIntupter() { StopPreview(); }

bool TVideoIntupter::StartPreview(uint64_t PlayWindow_u64i, const RVideoInputInfo* InputInfo_pri,
                                  ICaptureBackend& backend, const TCaptureDevice& device) {
    if (PlayWindow_u64i == 0 || !InputInfo_pri || !InputInfo_pri->DefaultFormat_pr()) return false;
    InputInfo_prm = InputInfo_pri;
    PlayWindow_u64m = PlayWindow_u64i;
    IsCard_LT8504_b8m = InputInfo_pri->Name_pc16.find(kFrameLimitedCard) != std::u16string::npos;
    const RVideoFormatInfo& f = *InputInfo_pri->DefaultFormat_pr();
    const bool yuy2 = f.Format_pc16 == "YUY2";
    ARGB_rm = {};
    ARGB_rm.Width_n32 = f.Width_n32;
    ARGB_rm.Height_n32 = f.Height_n32;
    ARGB_rm.YLineSize_n32 = f.Width_n32 * (yuy2 ? 2 : 4);
    ARGB_rm.DecodedSize_u32 = yuy2 ? 0 : 1;
    // The stream delivers the default format's size and YUY2 or RGB, whatever
    // the device itself sends.
    TCaptureFormat wanted{f.Mod_u32, f.Format_pc16, f.Width_n32, f.Height_n32, f.Frame_n64};
    stream_ = backend.Open(device, wanted, [this](const uint8_t* data, size_t length) { OnFrame(data, length); });
    return stream_ != nullptr;
}

void TVideoIntupter::Run() {
    if (stream_) stream_->Run();
}

void TVideoIntupter::StopPreview() {
    if (stream_) stream_->Stop();  // no frame is being drawn after this
    stream_.reset();
    if (D3DHandle_n32m) renderer_.CloseD3D(D3DHandle_n32m);
    D3DHandle_n32m = 0;
}

void TVideoIntupter::OnFrame(const uint8_t* data, size_t length) {
    ++framesSeen_;
    if (length < size_t(ARGB_rm.YLineSize_n32) * size_t(ARGB_rm.Height_n32)) return;
    if (limit_.AllInputs || (IsCard_LT8504_b8m && limit_.CardInputs)) {
        const bool draw = CanDraw_b8m;
        CanDraw_b8m = !CanDraw_b8m;
        if (!draw) return;
    }
    if (!D3DHandle_n32m) D3DHandle_n32m = renderer_.OpenD3D(PlayWindow_u64m);
    if (D3DHandle_n32m <= 0) {
        D3DHandle_n32m = 0;
        return;
    }
    const auto target = renderer_.ClientRect(D3DHandle_n32m);
    ARGB_rm.YData_pu8 = data;
    const int32_t result = !target ? TDirect3D::kDrawPaintFailed
                           : ARGB_rm.DecodedSize_u32 == 1
                               ? renderer_.StretchDraw_ARGB(D3DHandle_n32m, &ARGB_rm, *target)
                               : renderer_.StretchDraw_YUYV(D3DHandle_n32m, &ARGB_rm, *target);
    ARGB_rm.YData_pu8 = nullptr;
    if (result == 0) {
        ++framesDrawn_;
        return;
    }
    ++drawsFailed_;
    gLog.warnEvery(std::chrono::seconds(30), "draw into window 0x%llx failed (%d): a fresh handle at the next frame",
                   static_cast<unsigned long long>(PlayWindow_u64m), result);
    renderer_.CloseD3D(D3DHandle_n32m);
    D3DHandle_n32m = 0;
}
