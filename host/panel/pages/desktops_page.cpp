#include "host/panel/pages/desktops_page.h"

#include "common/base/message.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/spin_edit.h"
#include "platform/log.h"

namespace panel {

namespace {

const platform::Log gLog("desktops-page");

// Where the controlled system sits in the first 24 bytes of a sharer's record.
constexpr size_t kCtrlOSByte = 9;
constexpr int32_t kEditorHeight = 150;
constexpr int32_t kOtherSystem = 1965;

std::u16string textOf(const TEdit& e) { return e.Text().toStdU16String(); }

}  // namespace

std::vector<uint8_t> desktopModifiedMessage(const std::u16string& id, const RSharerSettings& s,
                                            uint32_t stopEditTime) {
    const uint32_t size = static_cast<uint32_t>(kMessageHeadSize + countedStringSize(id) +
                                                countedStringSize(s.Alias_s16) +
                                                countedStringSize(s.AlarmContent_s16));
    RMessageHead_Head head =
        makeHead(kMainCommand, kSubDesktopModified, kComponentHost, kComponentSubController, size);
    head.Head_r.Kind_u8 = s.CtrlOS_u8;
    head.Value_n16 = static_cast<int16_t>(stopEditTime & 0xFFFF);
    common::ByteWriter w;
    head.writeTo(w);
    for (const std::u16string* text : {&id, &s.Alias_s16, &s.AlarmContent_s16}) writeCountedString(w, *text);
    return w.take();
}

TDesktopsPage::TDesktopsPage(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    auto label = [this](int32_t left, int32_t top, int32_t width, int32_t item) {
        auto* l = new TLabel(this);
        l->setGeometry(left, top, width, 32);
        captions_.add(l, item, QStringLiteral(": "));
    };
    label(4, 4, 100, 97);
    Name_Desktops_Edit_tc = new TEdit(this);
    Name_Desktops_Edit_tc->setGeometry(108, 4, 250, 32);
    label(362, 4, 90, 1818);
    Kind_Desktops_ComboBox_tc = new TComboBox(this);
    Kind_Desktops_ComboBox_tc->setGeometry(456, 4, 160, 32);
    Kind_Desktops_ComboBox_tc->addItems({QStringLiteral("Windows"), QString()});
    Kind_Desktops_ComboBox_tc->setCurrentIndex(0);
    label(4, 42, 200, 1819);
    Desktops_StopEditTime_SpinEdit_tc = new TSpinEdit(this);
    Desktops_StopEditTime_SpinEdit_tc->setGeometry(208, 42, 96, 32);
    Desktops_StopEditTime_SpinEdit_tc->setRange(0, kMaxStopEditTime);
    if (links_.stopEditTime)
        Desktops_StopEditTime_SpinEdit_tc->SetValue(static_cast<int32_t>(links_.stopEditTime()));
    label(4, 80, 100, 1809);
    AlarmContent_Desktops_Edit_tc = new TEdit(this);
    AlarmContent_Desktops_Edit_tc->setGeometry(108, 80, 616, 32);
    Modify_Desktops_Button_tc = new TButton(this);
    Modify_Desktops_Button_tc->setGeometry(4, 116, 120, 32);
    captions_.add(Modify_Desktops_Button_tc, 586);
    connect(Modify_Desktops_Button_tc, &QPushButton::clicked, this, [this] { Modify_Desktops_Button_tcClick(); });
    ShowObjectCaption();

    InputerListView_tc = new TInputerListView(this, links_.list);
    InputerListView_tc->setGeometry(0, kEditorHeight, 748, 500);
    InputerListView_tc->OnSelectItemEvent = [this](TTileBox&, TViewTile* tile, bool selected) {
        InputerView_OnSelectItem(tile, selected);
    };
    InputerListView_tc->show();
}

void TDesktopsPage::ShowObjectCaption() {
    captions_.apply(links_.text);
    // The other kind of controlled system, named in the current language.
    Kind_Desktops_ComboBox_tc->setItemText(1, links_.text ? links_.text(kOtherSystem) : QString());
}

const std::u16string* TDesktopsPage::sharerIdOf(const TInputerViewItem* tile) {
    if (!tile || !tile->Source_r || tile->Source_r->ID_s16.empty()) return nullptr;
    return &tile->Source_r->ID_s16;
}

void TDesktopsPage::showSettings(const RSharerSettings& s) {
    Name_Desktops_Edit_tc->SetText(QString::fromStdU16String(s.Alias_s16));
    AlarmContent_Desktops_Edit_tc->SetText(QString::fromStdU16String(s.AlarmContent_s16));
    Kind_Desktops_ComboBox_tc->setCurrentIndex(s.CtrlOS_u8 != 0 ? 1 : 0);
}

void TDesktopsPage::InputerView_OnSelectItem(TViewTile* tile, bool selected) {
    const std::u16string* id = selected ? sharerIdOf(static_cast<TInputerViewItem*>(tile)) : nullptr;
    if (!id || !links_.sharer) return;
    if (const auto stored = links_.sharer(*id)) showSettings(*stored);
}

bool TDesktopsPage::Modify_Desktops_Button_tcClick() {
    if (Name_Desktops_Edit_tc->Text().isEmpty()) return false;
    TInputerViewItem* tile = InputerListView_tc->Selected();
    const std::u16string* id = sharerIdOf(tile);
    if (!id || !links_.sharer || !links_.save) return false;
    const auto stored = links_.sharer(*id);
    if (!stored) return false;
    const RSharerSettings wanted{textOf(*Name_Desktops_Edit_tc), textOf(*AlarmContent_Desktops_Edit_tc),
                                 static_cast<uint8_t>(Kind_Desktops_ComboBox_tc->currentIndex() == 1 ? 1 : 0)};
    // The spin edit holds no negative time, so an equal one is a real "unchanged".
    const auto stopEditTime = static_cast<uint32_t>(Desktops_StopEditTime_SpinEdit_tc->Value());
    const uint32_t storedTime = links_.stopEditTime ? links_.stopEditTime() : 0;
    if (wanted == *stored && stopEditTime == storedTime) return false;
    const std::u16string sharerId = *id;  // the refresh may replace the tile's record
    if (!links_.save(sharerId, wanted, stopEditTime)) {
        gLog.warn("sharer settings not stored; the sub-controller is not told");
        return false;
    }
    refreshTile(*tile, wanted, stopEditTime);
    if (links_.sendToQFW) links_.sendToQFW(desktopModifiedMessage(sharerId, wanted, stopEditTime));
    return true;
}

void TDesktopsPage::refreshTile(TInputerViewItem& tile, const RSharerSettings& s, uint32_t stopEditTime) {
    tile.Source_r->Head_au8[kCtrlOSByte] = s.CtrlOS_u8;
    tile.Source_r->Name_s16 = s.Alias_s16;
    tile.Source_r->Description_s16 = s.AlarmContent_s16;
    tile.Name_tp()->setText(QString::fromStdU16String(s.Alias_s16));
    tile.AlarmContent_tp()->setText(QString::fromStdU16String(s.AlarmContent_s16));
    InputerListView_tc->Do_ItemChange_ToBXOG(stopEditTime);
}

bool TDesktopsPage::ModifyFromConsole(const std::u16string& id, const std::u16string& name,
                                      const std::u16string& alarm, uint8_t kind, int32_t stopEditTime) {
    Desktops_StopEditTime_SpinEdit_tc->SetValue(stopEditTime);
    for (int32_t i = 0; i < InputerListView_tc->ItemCount_n32p(); ++i) {
        const std::u16string* tileId = sharerIdOf(InputerListView_tc->Get_InputerViewItem(i));
        if (!tileId || *tileId != id) continue;
        InputerListView_tc->SetItemIndex_n32p(i);
        Name_Desktops_Edit_tc->SetText(QString::fromStdU16String(name));
        // The console sends the alarm text too: without it the modify would
        // store whatever the editor last showed.
        AlarmContent_Desktops_Edit_tc->SetText(QString::fromStdU16String(alarm));
        Kind_Desktops_ComboBox_tc->setCurrentIndex(kind != 0 ? 1 : 0);
        return Modify_Desktops_Button_tcClick();
    }
    return false;
}

}  // namespace panel
