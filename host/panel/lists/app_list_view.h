#pragma once
// The operator panel's list of programs of the wall PC that can be started
// and docked into a viewer: one tile each (name, program file, parameters),
// kept in System/TVI/Ai.ifm, mirrored to the control server (message 208).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/panel/lists/app_list_file.h"
#include "host/panel/tiles/tile_box.h"
#include "host/panel/tiles/tile_filler.h"

namespace panel {

class TLabel;

class TAppListItem : public TViewTile {
public:
    TAppListItem(QWidget* owner, int32_t width, int32_t height);

    const RAppProgram& Program() const { return program_; }
    void SetProgram(RAppProgram program);
    uint64_t ID_u64p() const { return program_.ID_u64; }
    const std::u16string& Name_s16p() const { return program_.Name_s16; }
    TLabel* EXE_Memo_tp() const { return EXE_Memo_tm; }
    QString NameKey() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    TLabel* EXE_Memo_tm;
    TLabel* Param_Memo_tm;
    TLabel* Name_Memo_tm;
    RAppProgram program_;
};

class TAppListView : public TTileBox {
public:
    struct Links {
        std::filesystem::path file;  // Ai.ifm
        std::function<uint64_t()> newId;  // TArithmeticFunction::CreateID when empty
        std::function<bool()> controlServerLoggedIn;
        std::function<int32_t(std::span<const uint8_t> message)> sendToBXOG;
    };
    using NotifyEvent = std::function<void(TAppListView& Sender)>;
    using TAppListItemSelectEvent = std::function<void(TAppListItem* Item_ti, bool Selected_b8i)>;
    static constexpr int kItemWidth = 730;
    static constexpr int kItemHeight = 200;

    TAppListView(QWidget* owner, Links links);
    ~TAppListView() override;

    void SetParent(QWidget* parent);
    // As the web sites load: a long file decoded on its own thread (newId
    // is called there), tiles a slice at a time, Programs() always whole;
    // adding first makes the rest.
    void Load();
    bool Loading() const { return filler_.filling(); }
    bool Save() const;

    TAppListItem* Add_ViewItem(std::u16string Name_s16i, std::u16string EXE_s16i, std::u16string Param_s16i,
                               std::u16string AlarmContent_s16i, int32_t ItemWidth_n32i, int32_t ItemHeight_n32i,
                               bool Save_b8i);
    void Del_ViewItem(int32_t Index_n32i, bool Save_b8i);
    void Clear_ViewItem(bool Save_b8i);
    TAppListItem* Get_ViewItem(int32_t index) const;
    TAppListItem* Selected() const;

    std::vector<RAppProgram> Programs() const;
    void Do_ItemChange_ToBXOG();

    NotifyEvent OnItemChanged;
    TAppListItemSelectEvent OnSelectItem;

private:
    void changed();
    void selectionMoved(TViewTile* tile, bool selected);
    TAppListItem* addTile(RAppProgram program);
    Links links_;
    TTileFiller<RAppProgram> filler_;
    std::weak_ptr<TViewTile> shownSelected_;  // what OnSelectItem last reported selected
};

}  // namespace panel
