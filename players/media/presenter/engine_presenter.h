#pragma once
// The player engine's renderer draws through this: the handle-based
// presenter behind the engine's presenter interface, for the programs that
// wire an engine to real windows (the tests give the engine a recorder).
#include "players/media/engine/frame_presenter.h"
#include "players/media/presenter/player_direct3d.h"

namespace presenter {

class TEnginePresenter : public mediaengine::IFramePresenter {
public:
    uint64_t OpenD3D(uint64_t window) override { return Direct3D_tm.OpenD3D(window); }
    int32_t StretchDraw(uint64_t handle, const mediaengine::RYV12Picture& p) override {
        return Direct3D_tm.StretchDraw(handle, p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8,
                                       p.CrLineSize_n32, p.CbData_pu8, p.CbLineSize_n32);
    }
    std::optional<platform::WindowSize> ClientSize(uint64_t handle) override { return Direct3D_tm.ClientSize(handle); }
    void CloseD3D(uint64_t handle) override { Direct3D_tm.CloseD3D(handle); }

private:
    TDirect3D Direct3D_tm;
};

}  // namespace presenter
