// The panel's viewer-manager page and what its buttons reach in the host: the
// viewer engine, the background, the stored basic settings, the local peers
// and the pointer overlay.
#include "host/core/start/wall_host.h"

#include <QCursor>

#include "common/base/window_messages.h"
#include "common/config/host_names.h"
#include "common/config/kind_config_set.h"
#include "common/config/language_manager.h"
#include "common/config/system_basic_info.h"
#include "host/core/port/panel_list_routes.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/start/background_chooser.h"
#include "host/core/start/host_paths.h"
#include "host/core/start/message_box_form.h"
#include "host/core/workstate/operation_steps.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/pages/window_page.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/splits/split_templates.h"
#include "platform/presence.h"

namespace {

using panel::TWindowPage;

std::optional<TWindowPage::ActiveViewerBounds> boundsOf(viewers::TWindowViewerFace& face) {
    viewers::TWindowViewer* v = face.ActivingViewer_tp();
    if (v == nullptr) return std::nullopt;
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    TWindowPage::ActiveViewerBounds b;
    b.bounds = {at.x(), at.y(), at.x() + v->width(), at.y() + v->height()};
    b.parentMissing = !v->isTopLevel() && face.GetWindowViewerByID(v->ParentID_u64p()) == nullptr;
    return b;
}

TWindowPage::ESound soundOf(const viewers::TWindowViewer* v) {
    if (v == nullptr || !v->Playing_b8p() || v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 != 0)
        return TWindowPage::ESound::NoMedia;
    return v->SoundPlaying_b8p() ? TWindowPage::ESound::Playing : TWindowPage::ESound::Silent;
}

TWindowPage::ESound soundOf(viewers::TWindowViewerFace& face) { return soundOf(face.ActivingViewer_tp()); }

// A notice may name a viewer freed since it was posted: only one still on the
// wall is read.
TWindowPage::ESound soundOf(viewers::TWindowViewerFace& face, int64_t viewer) {
    for (const viewers::TWindowViewer* v : face.WindowViewerList_tp())
        if (reinterpret_cast<intptr_t>(v) == viewer) return soundOf(v);
    return TWindowPage::ESound::NoMedia;
}

}  // namespace

void WallHost::createWindowPage() {
    auto& face = viewerEngine_->face();
    auto& background = viewerEngine_->background();
    TWindowPage::Links l;
    l.appKind = config_->AppKind_u8p();
    l.text = [this](int32_t item) { return panel::languageText(language_.get(), item); };
    l.caseCycling = [this] { return caseCycler_ && caseCycler_->Cycling_b8p(); };
    l.refuseWhileCycling = [this](QPoint at) { refuseWhileCycling(at); };
    l.confirm = [this](const QString& text, int32_t captionItem, QPoint at) {
        TMessageBoxForm box(text, panel::languageText(language_.get(), captionItem), language_.get(),
                            viewerEngine_->background().MaxBoundsRect_rp());
        box.SetLeft(at.x());
        box.SetTop(at.y());
        return box.ShowModal() == TMessageBoxForm::mrOk;
    };
    // The undo list is made after the panel; a press before it records nothing.
    l.writeDownUndo = [this] {
        if (steps_) steps_->WriteDown_LastBackWorkState();
    };
    l.zOrder = [&face](int16_t step) {
        if (viewers::TWindowViewer* v = face.CurrentWindowViewer_tp()) face.ResetWindowZOrder(v, step);
    };
    l.splitLinesHidden = [this] { return config_->HideSplitLine_b8p(); };
    l.setSplitLinesHidden = [this, &face](bool hide) {
        config_->SetHideSplitLine_b8p(hide);
        face.VisibleSplitLine();
    };
    l.doSplitWindow = [&face](bool desktop, int32_t rows, int32_t columns) { face.Do_SplitWindow(desktop, rows, columns); };
    const auto templateFile = hostpaths::splitTemplateFile(settings_.hostDir);
    l.templates = [templateFile] {
        std::vector<QString> names;
        for (const auto& t : viewers::LoadTemplates(templateFile)) names.push_back(QString::number(t.TemplateID_u32));
        return names;
    };
    l.showTemplate = [templateFile, &face](size_t index) {
        const auto templates = viewers::LoadTemplates(templateFile);
        if (index < templates.size()) face.ShowSplitsTemplate(templates[index]);
    };
    l.hasCurrentViewer = [&face] { return face.CurrentWindowViewer_tp() != nullptr; };
    l.freeCurrentViewer = [&face] {
        if (viewers::TWindowViewer* v = face.CurrentWindowViewer_tp()) face.FreeViewer(v);
        face.ActiveViewer(static_cast<viewers::TWindowViewer*>(nullptr), true, -1);
    };
    l.freeAllViewers = [&face] { face.FreeAllViewers(); };
    l.stopAllPreview = [&face] { face.StopAllPreview(); };
    l.closeAllSound = [&face] { face.CloseAllSound(); };
    l.openAllSound = [&face] { face.OpenAllSound(); };
    l.activeSound = [&face] { return soundOf(face); };
    l.viewerSound = [&face](int64_t viewer) { return soundOf(face, viewer); };
    l.closeActiveSound = [&face] {
        if (viewers::TWindowViewer* v = face.ActivingViewer_tp()) v->CloseSound(true);
    };
    l.openActiveSound = [&face] {
        if (viewers::TWindowViewer* v = face.ActivingViewer_tp()) v->OpenSound();
    };
    l.activeViewer = [&face] { return boundsOf(face); };
    l.moveActiveViewer = [&face](const common::TRect& r) { face.MoveWindowViewer(face.ActivingViewer_tp(), r); };
    l.basicInfo = [this] { return basicInfo_->LocalBasicInfo_rp(); };
    l.saveBasicInfo = [this](const common::RLocalBasicInfo& info) { return basicInfo_->Save_LocalBasicInfo(info, true); };
    l.refreshViewerColor = [&face] { face.RefreshViewerColor(); };
    l.setBackgroundColor = [&background](int32_t c) { background.SetColor(c); };
    l.backgroundColor = [&background] { return background.Color(); };
    l.sendToQFW = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    l.sendToBXOG = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    l.hasBackgroundPicture = [&background] { return !background.ImageFile_s16p().empty(); };
    l.clearBackgroundPicture = [&background] { background.Clear_Image(); };
    l.showBackgroundPicture = [&background](const std::filesystem::path& file) { background.Show_Image(file); };
    lendPictureTiles(l, [this]() -> panel::TDepotFileListView* { return panelLists_ ? panelLists_->images.get() : nullptr; });
    l.setPageTitle = [this](const QString& title) { panel_->SetPageTitle(title); };
    l.setPanelModified = [this](bool modified) { panel_->SetModified(modified); };
    l.postToPointer = [](int64_t w, int64_t lp) {
        const auto overlay = platform::findWindow(kPointerOverlayWindowCaption);
        return overlay && platform::postMessage(*overlay, kMsgTeachCursor, w, lp);
    };
    l.releaseCursorClip = [this] { commandPort_->DoClip(false); };
    l.subControllerReady = [this] {
        return commandPort_->Logined_QFW_b8p() && platform::isWindowPresent(kSubControllerWindowCaption);
    };
    l.clipCursorToQFW = [this] { commandPort_->ClipCursorToQFW(); };
    l.closePanel = [this] { panel_->hide(); };
    QWidget* slot = panel_->page(panel::EPanelBar::ViewerManager);
    windowPage_ = new TWindowPage(std::move(l), slot);
    windowPage_->setGeometry(0, 0, panel::TFunctionManagerForm::kPageWidth, 760);
    windowPage_->show();
}
