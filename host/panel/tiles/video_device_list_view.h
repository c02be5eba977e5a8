#pragma once
// The operator panel's grid of camera channels: one tile per channel (the
// camera picture above an information line and a name, a check box in the
// upper left corner), arranged in rows, and the list the control server
// mirrors (message 252). A tile keeps its own copy of what the list sends
// about its channel: the manager's records go at each reload, the tiles do
// not.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/panel/tiles/tile_box.h"

namespace panel {

class TCheckBox;
class TImage;
class TLabel;

constexpr uint16_t kSubCameraList = 252;

// What message 252 says of one tile's channel and its device.
struct RCameraTile {
    uint64_t DeviceID_u64 = 0;
    uint16_t DeviceKind_e16 = 0;
    uint8_t Online_b8 = 0;
    uint16_t Channel_u16 = 0;
    uint8_t CameraKind_u8 = 0;
    std::u16string ChannelName_s16;
    std::u16string Host_s16;  // the device's host address text
};

class TVideoDeviceViewItem : public TViewTile {
public:
    using CheckedEvent = std::function<void(TVideoDeviceViewItem& Sender, bool Checked)>;
    using NotifyEvent = std::function<void(TVideoDeviceViewItem& Sender)>;
    static constexpr int kPictureHeight = 80;

    TVideoDeviceViewItem(QWidget* owner, int32_t width, int32_t height);

    bool CheckBoxes_b8p() const;
    void SetCheckBoxes_b8p(bool on);
    bool Checked_b8p() const;
    void SetChecked_b8p(bool on);
    QString Name_s16p() const;
    void SetName_s16p(const QString& name);
    QString Info_s16p() const;
    void SetInfo_s16p(const QString& info);
    TImage* Image_tp() const { return Image_tm; }
    QString NameKey() const override { return Name_s16p(); }

    std::optional<RCameraTile> Camera_r;  // empty until the filler sets it
    CheckedEvent OnChecked;
    NotifyEvent OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    TImage* Image_tm;
    TLabel* Name_tm;
    TLabel* Info_tm;
    TCheckBox* CheckBox_tm;
};

class TVideoDeviceListView : public TTileBox {
public:
    struct Links {
        std::function<bool()> controlServerLoggedIn;
        std::function<int32_t(std::span<const uint8_t> message)> sendToBXOG;
    };
    static constexpr int kGap = 8;
    static constexpr int kOrigin = 4;

    explicit TVideoDeviceListView(QWidget* owner = nullptr, Links links = {});

    TVideoDeviceViewItem* Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i);
    TVideoDeviceViewItem* Get_ViewItem(int32_t index) const;
    TVideoDeviceViewItem* Selected() const;
    // Every checked tile goes; the selection stays on its tile when that stays.
    void DelChecked_ViewItem();
    // In rows: as many columns as whole tiles fit the box's width.
    void ReplaceItem();
    std::vector<uint8_t> EncodeVideoDeviceList() const;
    void Do_ItemChange_ToBXOG();

protected:
    void placeTiles(size_t from) override;

private:
    Links links_;
};

}  // namespace panel
