/*
 * Keeps the window in step with the current host: it picks and shows the host's logo, stacks the
 * right bar's buttons and offers pages by the host's kinds, and sets the captions in the current
 * language. A second part moves and sizes one function button through a frame with eight grips: a
 * target is set, drags change only a working rectangle, and the release writes it to the button
 * and its record. The rest switches the mirror and the live picture as a host comes or goes, and
 * starts the on-screen keyboard. Hooks and the mirror may be missing, so they are tested before
 * each call.
 */
#include "console/multi/window/main_form.h"

// What follows the current host: its logo, the pages its kinds offer, the
// captions of its language, and the function button's size frame.
#include <QAbstractButton>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "console/controls/play_frame_zoom_bar.h"
#include "console/multi/window/main_form_parts.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "common/config/language_manager.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/label.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "platform/process.h"

namespace console {
using namespace window_parts;

// For the variant with a single logo. An empty LogoFile ends at the first test, since an empty
// path does not exist; the error_code overloads keep file errors from throwing.
void TMainForm::loadLogoFile() {
    const auto& file = settings_.variant.LogoFile;
    std::error_code ec;
    // Without the file the logo stays as it is.
    if (!std::filesystem::exists(file, ec)) return;
    const QImage picture(QString::fromStdString(file.string()));
    // The QImage already holds the pixels, so the file can go. It is removed even if it could not
    // be decoded, and then the logo stays as it is.
    std::filesystem::remove(file, ec);
    if (!picture.isNull()) showLogo(&picture);
}

// A null picture and one for which logoSize gives no size end alike: the logo is hidden and its
// width drops to 0.
void TMainForm::showLogo(const QImage* picture) {
    const auto size = picture ? logoSize(picture->width(), picture->height(), kLogoHeight) : std::nullopt;
    if (!size) {
        Logo_Image_tc->hide();
        Logo_Image_tc->resize(0, kLogoHeight);
        return;
    }
    Logo_Image_tc->SetPicture(*picture);
    Logo_Image_tc->show();
    // Only y is computed, x stays. With a bar 40 high and a logo 30 high, y is (40 - 30) / 2 = 5.
    Logo_Image_tc->setGeometry(Logo_Image_tc->x(), (FunctionBar_PlayFrame_Panel_tc->height() - size->Height) / 2,
                               size->Width, size->Height);
}

// Each host's logo file is consumed when read, so the picture is kept in logos_ and shown again
// whenever that host is current. The entries hold weak pointers and so do not keep a host's record
// alive.
void TMainForm::LoadLogoImage() {
    if (!settings_.variant.LogoFile.empty()) return;  // read once, at creation
    const PZRPWInfo host = currentHost();
    // Must come before the search: an expired entry locks to null and would match when no host is
    // current. Erasing first also keeps the iterator found next valid.
    std::erase_if(logos_, [](const RHostLogo& l) { return l.Host.expired(); });
    auto kept = std::find_if(logos_.begin(), logos_.end(), [&](const RHostLogo& l) { return l.Host.lock() == host; });
    if (host && settings_.manager) {
        try {
            const auto file = settings_.manager->GetSystemPath(host->Head_r.ID_u64) / "Lg.png";
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) {
                QImage picture(QString::fromStdString(file.string()));
                std::filesystem::remove(file, ec);
                // A picture without pixels leaves the host's logo as it was.
                if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
                    // The insert may move the vector's storage, so kept is taken anew from its
                    // result.
                    if (kept == logos_.end()) kept = logos_.insert(logos_.end(), RHostLogo{host, {}});
                    kept->Picture = picture;
                }
            }
        } catch (const std::exception& e) {
            // A failure here costs only the new file: a picture kept earlier for this host is
            // still shown below.
            log().warn("logo of host %llu not loaded: %s", static_cast<unsigned long long>(host->Head_r.ID_u64), e.what());
        }
    }
    // The pointer goes into logos_, which nothing changes between the search or insert and this
    // call.
    showLogo(host && kept != logos_.end() ? &kept->Picture : nullptr);
}

// Run again when the current host, its login or its kinds change. The right bar is stacked from
// the top down, each button placed from the geometry of the one above, so the order of the moves
// matters.
void TMainForm::ShowPageButtonsByHostKind() {
    const PZRPWInfo host = currentHost();
    auto page = [this](ESourcePage p) { return PageButtons[static_cast<size_t>(p)]; };
    // Without a logged-in host the right bar's buttons keep their places, as the stacking below is
    // not reached.
    if (!host || !host->Logined_b8) {
        for (auto p : {ESourcePage::Media, ESourcePage::Image, ESourcePage::Web, ESourcePage::Office, ESourcePage::Input,
                       ESourcePage::DockSoft, ESourcePage::DockApp})
            page(p)->hide();
        if (QWidget* media = SourceView(ESourcePage::Media)) media->hide();
        return;
    }
    for (auto p : {ESourcePage::Media, ESourcePage::Image, ESourcePage::Web, ESourcePage::Office}) page(p)->show();
    const int gap = kRightButtonGap;
    const bool byKinds = settings_.variant.KindsPlaceEditAndKeyboard;
    const uint8_t kind = hostPageKind(host->AppKind_u8, host->DktKind_u8);
    // QRect::bottom() is the last row inside the button, hence the + 1. A button at y 16 with
    // height 40 has bottom() 55, so the next one starts at 56 plus the gap.
    const auto under = [gap](QWidget* upper) { return upper->geometry().bottom() + 1 + gap; };
    ViewerManager_Button_tc->move(12, 16);
    if (byKinds) {
        ViewerTemplates_Button_tc->move(12, under(ViewerManager_Button_tc));
        ScrollTitle_Button_tc->move(12, under(ViewerTemplates_Button_tc));
        ViewEdit_Button_tc->setVisible(kind == 1 || kind == 5 || kind == 11 || kind == 15);
        // Comes after the view-edit button's visibility is set, so that the bar is laid out with
        // the button's new state.
        layoutFunctionBar();
    } else {
        ScrollTitle_Button_tc->move(12, under(ViewerManager_Button_tc));
    }
    MaterialDepotManager_Button_tc->move(12, under(ScrollTitle_Button_tc));
    const auto offer = pageOffer(kind);
    // For a kind without an offer, the remaining pages, the device manager and the system manager
    // stay as they were.
    if (!offer) return;
    page(ESourcePage::Input)->setVisible(offer->Inputs);
    page(ESourcePage::VideoDevice)->setVisible(offer->VideoDevices);
    page(ESourcePage::DockSoft)->setVisible(offer->Docks);
    page(ESourcePage::DockApp)->setVisible(offer->Docks);
    VideoDeviceManager_Button_tc->setVisible(offer->VideoDeviceManager);
    const int below = MaterialDepotManager_Button_tc->geometry().bottom() + 1 + gap;
    // Without the device manager the system manager moves up into its place, so no hole is left in
    // the column.
    if (offer->VideoDeviceManager) {
        VideoDeviceManager_Button_tc->move(12, below);
        SystemManager_Button_tc->move(12, VideoDeviceManager_Button_tc->geometry().bottom() + 1 + gap);
    } else {
        SystemManager_Button_tc->move(12, below);
    }
    if (byKinds)
        Keyboard_Button_tc->move(SystemManager_Button_tc->x(), SystemManager_Button_tc->geometry().bottom() + 1 + 32);
}

// Can be called again at any language change. An exception ends the run at that point: the
// captions already set stay, the later ones keep their old text, and only a warning is logged.
void TMainForm::ShowObjectCaption() {
    try {
        const std::array<std::pair<QAbstractButton*, int32_t>, 11> buttons = {
            std::pair<QAbstractButton*, int32_t>{ViewerManager_Button_tc, 1769},
            {ScrollTitle_Button_tc, 1844},
            {MaterialDepotManager_Button_tc, 1845},
            {VideoDeviceManager_Button_tc, 1823},
            {SystemManager_Button_tc, 1691},
            {ViewerTemplates_Button_tc, 1846},
            {SplitLines_CheckBox_tc, 1847},
            {SwitchViewerMode_RadioButton_tc, 1825},
            {DragViewerMode_RadioButton_tc, 1826},
            {CtrlViewMode_RadioButton_tc, 1848},
            {BrowserViewMode_RadioButton_tc, 1849}};
        for (const auto& [control, number] : buttons) control->setText(text(number));
        // In the order of ESourcePage, because the index also selects the page button.
        const std::array<int32_t, kSourcePages> pages = {515, 1718, 1756, 1792, 1812, 1822, 1709, 1739};
        for (size_t i = 0; i < kSourcePages; ++i) PageButtons[i]->Caption_tp()->setText(text(pages[i]));
        // A background panel as wide as the window means the full-window preview, so the button
        // gets its other caption then.
        FullScreenSwitch_Button_tc->Caption_tp()->setText(text(PlayBG_Panel_tc->width() == width() ? 1865 : 1704));
        const std::array<std::pair<TPNGButton*, int32_t>, 8> labels = {
            std::pair{ViewEdit_Button_tc, 1588}, std::pair{StopAllPreview_Button_tc, 1693},
            std::pair{StopPreview_Button_tc, 1692}, std::pair{CloseAllSound_Button_tc, 1708},
            std::pair{OpenAllSound_Button_tc, 1771}, std::pair{VideoCtrl_Button_tc, 1862},
            std::pair{WEBCtrl_Button_tc, 1863}, std::pair{PPTCtrl_Button_tc, 1864}};
        for (const auto& [b, number] : labels) b->Caption_tp()->setText(text(number));
        if (settings_.hooks.LanguageCaptions) settings_.hooks.LanguageCaptions(*this);

        // Without a language manager this is false and the tabs get text labels.
        const bool chinese =
            settings_.language && settings_.language->GetCurrentLanguageID_u32p() == TLanguageManager::GetChineseID_GB_u32p();
        const std::array<std::tuple<TPNGButton*, const char*, int32_t>, 5> tabs = {
            std::tuple{CaseManager_Button_tc, "Bottom_CaseManager", 1884},
            std::tuple{ViewCycle_Button_tc, "Bottom_ViewCycle", 1629},
            std::tuple{ViewCtrl_Button_tc, "Bottom_ViewCtrl", 1885},
            std::tuple{PlayManager_Button_tc, "Bottom_PlayManager", 1882},
            std::tuple{DeviceManager_Button_tc, "Bottom_DeviceManager", 1883}};
        for (const auto& [b, overlay, number] : tabs) {
            if (!b) continue;  // a window without a host list has no host tabs
            panel::TLabel* label = b->Caption_tp();
            // In Chinese the tab's caption is a picture laid over the button, otherwise a text
            // label. Each branch sets both the overlay and the label, so a switch in either
            // direction undoes the other.
            if (chinese) {
                b->SetOverlyingResourceName_s16p(QString::fromLatin1(overlay));
                label->setText(QString());
                label->hide();
                continue;
            }
            b->SetOverlyingResourceName_s16p(QString());
            label->setText(text(number));
            label->setGeometry(b->rect());
            QFont f(QStringLiteral("Tahoma"));
            f.setPointSize(14);
            f.setBold(true);
            label->setFont(f);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(p);
            label->setAlignment(Qt::AlignCenter);
            label->show();
        }
        update();
    } catch (const std::exception& e) {
        log().warn("captions stopped: %s", e.what());
    }
}

// Until this has run, setting a target does nothing. The handlers capture the window, which owns
// the frame.
void TMainForm::createSizeFrame() {
    SizeFrame_FunctionButton_tc = std::make_unique<viewers::TSizeRectangleFrame>();
    auto& frame = *SizeFrame_FunctionButton_tc;
    frame.SetParent(this);
    frame.SetPatSize_u8p(12);
    frame.SetPatBorderWidth_u8p(1);
    frame.SetAlphaBlendValue_u8p(180);
    frame.SetAlphaBlend_b8p(true);
    frame.SetPatColor_n32p(14661260);
    frame.SetPatBorderColor_n32p(16746571);
    frame.Hide();
    // Makes one handler per grip. The grip is captured by value, since the handler outlives this
    // call.
    const auto drag = [this](EGrip grip) {
        return [this, grip](viewers::TSizeRectangleFrame&, int32_t dx, int32_t dy) {
            SizeFrameGripDrag(grip, dx, dy);
            return true;
        };
    };
    frame.OnDrag_Left_fm = drag(EGrip::Left);
    frame.OnDrag_Top_fm = drag(EGrip::Top);
    frame.OnDrag_Right_fm = drag(EGrip::Right);
    frame.OnDrag_Bottom_fm = drag(EGrip::Bottom);
    frame.OnDrag_LeftTop_fm = drag(EGrip::LeftTop);
    frame.OnDrag_RightTop_fm = drag(EGrip::RightTop);
    frame.OnDrag_RightBottom_fm = drag(EGrip::RightBottom);
    frame.OnDrag_LeftBottom_fm = drag(EGrip::LeftBottom);
    frame.OnDrag_MouseDown_fm = [this](viewers::TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t,
                                       int32_t) { SizeFrameGripDown(); };
    frame.OnDrag_MouseUp_fm = [this](viewers::TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t,
                                     int32_t) { SizeFrameGripUp(); };
}

// The grips stand on the window; the rectangle is kept in the button's
// parent's coordinates, where the button and its record live.
void TMainForm::showSizeFrame() {
    QWidget* parent = sizeTarget_.Button ? sizeTarget_.Button->parentWidget() : nullptr;
    if (!parent || !SizeFrame_FunctionButton_tc) return;
    // mapTo needs the window to be an ancestor of the parent. With the parent at (100, 600), a
    // rectangle {10, 20, 90, 60} puts the grips at {110, 620, 190, 660}.
    const QPoint origin = parent->mapTo(this, QPoint(0, 0));
    SizeFrame_FunctionButton_tc->SetBoundsRect_rp({sizeFrameRect_.Left + origin.x(), sizeFrameRect_.Top + origin.y(),
                                                   sizeFrameRect_.Right + origin.x(), sizeFrameRect_.Bottom + origin.y()});
    SizeFrame_FunctionButton_tc->Show();
    SizeFrame_FunctionButton_tc->BringToFront();
}

// The target's pointers are raw and are used again at each drag and at the release, so a target
// must be replaced or cleared, with a null Button, before its button or record goes.
void TMainForm::SetSizeFrameTarget(RSizeFrameTarget target) {
    if (!SizeFrame_FunctionButton_tc) return;
    sizeTarget_ = target;
    SizeFrame_FunctionButton_tc->Data_pc = target.Button;
    if (!target.Button) {
        SizeFrame_FunctionButton_tc->Hide();
        return;
    }
    const QRect g = target.Button->geometry();
    // Right and Bottom lie one past the last pixel, unlike QRect::right() and bottom(). A button
    // at (10, 20) sized 80 by 40 gives {10, 20, 90, 60}.
    sizeFrameRect_ = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    showSizeFrame();
}

// The flag stays set from the press to the end of the release.
void TMainForm::SizeFrameGripDown() { Sizing_b8m = true; }

// Changes the working rectangle and moves the grips only; the button itself follows at the
// release.
void TMainForm::SizeFrameGripDrag(EGrip grip, int32_t dx, int32_t dy) {
    QWidget* parent = sizeTarget_.Button ? sizeTarget_.Button->parentWidget() : nullptr;
    // The left, top and left-top grips work without the parent's size; the other five need it and
    // do nothing without a parent.
    const bool usesParent = grip != EGrip::Left && grip != EGrip::Top && grip != EGrip::LeftTop;
    if (usesParent && !parent) return;
    sizeFrameRect_ = dragGrip(sizeFrameRect_, grip, dx, dy, parent ? parent->width() : 0, parent ? parent->height() : 0);
    showSizeFrame();
}

void TMainForm::SizeFrameGripUp() {
    // A press and release that leaves the rectangle equal to the record's neither moves the button
    // nor saves the file.
    if (sizeTarget_.Button && sizeTarget_.RecordBounds && !(sizeFrameRect_ == *sizeTarget_.RecordBounds)) {
        *sizeTarget_.RecordBounds = sizeFrameRect_;
        sizeTarget_.Button->setGeometry(qrect(sizeFrameRect_));
        // Called after the record has its new bounds, so that the save can include them.
        // Sizing_b8m is still true during it.
        if (settings_.hooks.SaveFunctions) settings_.hooks.SaveFunctions();
    }
    Sizing_b8m = false;
}

// The areas let go of their lists before the mirror frees its viewers, and the picture goes black
// last.
void TMainForm::ReleaseHostViews() {
    for (const auto& release : settings_.hooks.ReleaseHostViews)
        if (release) release(*this);
    if (mirror_) mirror_->ReleaseViewers();
    EmptyLivePicture();
}

// The last host's wall does not stay on show.
void TMainForm::EmptyLivePicture() {
    // At least 1 by 1, because a QImage with a zero side is null and could not be filled. The fill
    // is needed as new pixels are uninitialised.
    QImage empty(std::max(1, Play_Image_tc->width()), std::max(1, Play_Image_tc->height()), QImage::Format_RGB32);
    empty.fill(Qt::black);
    Play_Image_tc->SetPicture(empty);
    Play_Image_tc->update();
}

void TMainForm::ShowCurrentHostViews() {
    if (mirror_) mirror_->ShowViewers();
    // Takes the same path as a click on the tab, so the selection and the view change together.
    // The button must already exist.
    TabButtonClick(*CaseManager_Button_tc);
}

bool TMainForm::StartKeyboardLauncher() {
    if (settings_.programDir.empty()) return false;
    // Launchers of earlier clicks that ended leave no zombies.
    platform::reapEndedChildren();
    const auto launcher = settings_.programDir / "Bin" / "HApp" / "keyboardlauncher";
    const auto started = platform::spawnProcess(launcher, {}, launcher.parent_path());
    if (!started) log().warn("the keyboard launcher did not start (error %d)", started.error);
    // True says only that the process was started, not that a keyboard appeared.
    return bool(started);
}

}  // namespace console
