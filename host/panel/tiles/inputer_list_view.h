#pragma once
// The operator panel's list of input sources: shared desktops, desktop
// sharers and the PC's own capture inputs, one tile each (an icon by source
// kind and state, a name, a description and an information line), stacked,
// and the list the control server mirrors (message 204). A tile keeps its
// own copy of what the list sends about its source.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/panel/tiles/tile_box.h"

namespace panel {

class TImage;
class TLabel;

constexpr uint16_t kSubInputList = 204;

// What message 204 says of one source: the first 24 bytes of its desktop
// information, as the sharer manager keeps them, and its four texts.
struct RInputerTile {
    std::array<uint8_t, 24> Head_au8{};
    std::u16string ID_s16, Second_s16, Name_s16, Description_s16;
};

// The icon of a source kind (0 network share, 1 to 3 HDMI, 4 and above USB,
// 100 the local capture inputs) in a state.
std::string_view inputerIcon(uint8_t kind, bool online);

class TInputerViewItem : public TViewTile {
public:
    using NotifyEvent = std::function<void(TInputerViewItem& Sender)>;

    TInputerViewItem(QWidget* owner, int32_t width, int32_t height);

    TImage* Image_tp() const { return Image_tm; }
    TLabel* Name_tp() const { return Name_tm; }
    TLabel* AlarmContent_tp() const { return AlarmContent_tm; }
    TLabel* Info_tp() const { return Info_tm; }
    const QString& ID_s16p() const { return ID_s16m; }
    void SetID_s16p(const QString& id) { ID_s16m = id; }
    uint8_t Developer_u8p() const { return Developer_u8m; }
    void SetDeveloper_u8p(uint8_t kind);
    bool Online_b8p() const { return Online_b8m; }
    void SetOnline_b8p(bool online);
    // The icon shown now.
    std::string_view Icon() const { return inputerIcon(Developer_u8m, Online_b8m); }
    QString NameKey() const override;

    std::optional<RInputerTile> Source_r;  // empty until the filler sets it
    NotifyEvent OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void showIcon();
    TImage* Image_tm;
    TLabel* Name_tm;
    TLabel* AlarmContent_tm;
    TLabel* Info_tm;
    uint8_t Developer_u8m = 0;
    bool Online_b8m = true;
    QString ID_s16m;
};

class TInputerListView : public TTileBox {
public:
    struct Links {
        std::function<bool()> controlServerLoggedIn;
        std::function<int32_t(std::span<const uint8_t> message)> sendToBXOG;
    };
    static constexpr int kFillerWidth = 730;
    static constexpr int kFillerHeight = 130;

    explicit TInputerListView(QWidget* owner = nullptr, Links links = {});

    TInputerViewItem* Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i);
    TInputerViewItem* Get_InputerViewItem(int32_t index) const;
    TInputerViewItem* Selected() const;
    std::vector<uint8_t> EncodeInputList() const;
    // StopEditTimes_u32i: the sharer manager's mouse-idle time, sent in its low 16 bits.
    void Do_ItemChange_ToBXOG(uint32_t StopEditTimes_u32i);

private:
    Links links_;
};

}  // namespace panel
