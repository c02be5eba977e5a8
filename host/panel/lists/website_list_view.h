#pragma once
// The operator panel's list of web sites: one tile each (browser icon, name
// and address under a cover that takes every mouse event), kept in
// System/TVI/ti.ifm, and the list the control server mirrors (message 206).
// Message 206 carries the passwords as typed, because consoles edit the list;
// the file and the log never hold them in clear.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/panel/tiles/tile_box.h"
#include "host/panel/tiles/tile_filler.h"
#include "host/panel/lists/website_list_file.h"

namespace platform {
class SecretStore;
}

namespace panel {

class TImage;
class TLabel;

constexpr uint16_t kSubWebsiteList = 206;

// The site records of message 206, and the whole message.
std::vector<uint8_t> encodeWebsiteList(std::span<const RWebsiteSite> sites);
std::vector<uint8_t> websiteListMessage(std::span<const RWebsiteSite> sites);

// The icon of a browser kind.
std::string_view browserIcon(uint8_t browser);

class TWebsiteListItem : public TViewTile {
public:
    TWebsiteListItem(QWidget* owner, int32_t width, int32_t height);

    const RWebsiteSite& Site() const { return site_; }
    void SetSite(RWebsiteSite site);
    const std::u16string& Site_s16p() const { return site_.Site_s16; }
    void SetSite_s16p(std::u16string site);
    const std::u16string& Name_s16p() const { return site_.Name_s16; }
    void SetName_s16p(std::u16string name);
    uint8_t Browser_u8p() const { return site_.Browser_u8; }
    void SetBrowser_u8p(uint8_t browser);
    void SetPassword_s16p(std::u16string password);
    std::string_view Icon() const { return browserIcon(site_.Browser_u8); }
    TImage* Image_tp() const { return Image_tm; }
    TLabel* Site_Memo_tp() const { return Site_Memo_tm; }
    TLabel* Name_Memo_tp() const { return Name_Memo_tm; }
    QString NameKey() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    TImage* Image_tm;
    TLabel* Site_Memo_tm;
    TLabel* Name_Memo_tm;
    RWebsiteSite site_;
};

class TWebsiteListView : public TTileBox {
public:
    struct Links {
        std::filesystem::path file;  // ti.ifm
        const platform::SecretStore* secrets = nullptr;
        std::function<bool()> controlServerLoggedIn;
        std::function<int32_t(std::span<const uint8_t> message)> sendToBXOG;
    };
    using NotifyEvent = std::function<void(TWebsiteListView& Sender)>;
    static constexpr int kItemWidth = 730;
    static constexpr int kItemHeight = 140;

    explicit TWebsiteListView(QWidget* owner, Links links);
    ~TWebsiteListView() override;  // clears with saving

    // Giving a parent loads the file; clearing it only detaches.
    void SetParent(QWidget* parent);
    // A short file is decoded at once and its list is whole on return; a
    // long one is decoded on a thread of its own. The tiles follow a slice at
    // a time on the event loop, with one change event when the list is whole.
    // Sites(), saving and message 206 always hold the whole list (waiting
    // for a decoding that runs); adding, or deleting a tile not made yet,
    // first makes the rest.
    void Load();
    bool Loading() const { return filler_.filling(); }
    // False when the file was left as it was (no folder, a password that would not seal).
    bool Save() const;

    TWebsiteListItem* Add_ViewItem(std::u16string Name_s16i, std::u16string Text_s16i, uint8_t Browser_u8i,
                                   int32_t ItemWidth_n32i, int32_t ItemHeight_n32i, bool Save_b8i);
    void Del_ViewItem(int32_t Index_n32i, bool Save_b8i);
    void Clear_ViewItem(bool Save_b8i);
    TWebsiteListItem* Get_ViewItem(int32_t index) const;
    TWebsiteListItem* Selected() const;
    void LockChangeEvent() { LockChangeEvent_b8m = true; }
    void UnlockChangeEvent(bool Execute_b8i);

    std::vector<RWebsiteSite> Sites() const;
    void Do_ItemChange_ToBXOG();

    NotifyEvent OnItemChanged;

private:
    void changed();
    TWebsiteListItem* addTile(RWebsiteSite site);
    Links links_;
    bool LockChangeEvent_b8m = false;
    TTileFiller<RWebsiteSite> filler_;
};

}  // namespace panel
