/*
 * Builds the touch console's window around one host and keeps it fed from the control link. The
 * constructor prepares the hooks, creates the main form, then puts the mirror, its forms and the
 * source, controller, case and camera parts on it. Those parts fill one shared table of targets,
 * which becomes the dispatch for the host's messages. Messages from the link arrive at linkEvents_
 * and end in a refresh, a caption change or HostMessage, which handles two kinds itself and
 * dispatches the others. Commands go back out over the same link. The parts hold raw pointers to
 * each other, so the destructor takes them down in a fixed order.
 */
#include "console/touch/touch_window.h"

#include <QLineEdit>

#include "common/base/message.h"
#include "console/multi/cameras/main_form_cameras.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/editor/main_form_editor.h"
#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/window/wall_mirror_face.h"
#include "console/multi/sources/main_form_sources.h"
#include "console/multi/window/main_form.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/touch/touch_inputs.h"
#include "host/panel/kit/panel.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/startup.h"
#include "console/touch/touch_host.h"
#include "platform/log.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.window");

// The host's commands from the touch console's window go out as the touch
// console's, on its link.
int64_t sendAsTouchConsole(TQDMX_MessageManager* link, std::span<const uint8_t> data) {
    auto head = RMessageHead_Head::read(data);
    // Without a link, or with data too short to hold a head, nothing is sent and the caller gets
    // -1.
    if (!link || !head) return -1;
    head->Sender_e16 = kComponentTouchConsole;
    std::vector<uint8_t> bytes(data.begin(), data.end());
    const auto stamped = head->bytes();
    // Only the head is replaced, in a copy of the message: the caller's span is read-only, and
    // everything behind the head goes out as it came.
    std::copy(stamped.begin(), stamped.end(), bytes.begin());
    return link->SendDataToBXOG(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}
}  // namespace

// The order of the steps matters: the hooks go into the form's settings before these are moved
// into the form, the mirror needs the form as its parent, and the source, controller and case
// parts need the mirror's face.
TTouchMainWindow::TTouchMainWindow(Settings settings) : settings_(std::move(settings)) {
    console::TMainForm::Settings form;
    form.manager = &settings_.host->Hosts();
    form.language = settings_.language;
    if (settings_.align) form.bounds = settings_.align->BoundsRect_SubControlor_rp();
    // One host over the link: no host list, the wall's limit rectangle for
    // the picture.
    form.variant = console::RWindowVariant::oneHost(
        [align = settings_.align] { return align ? align->LimitWallRect_rp() : common::TRect{}; },
        settings_.programDir.empty() ? std::filesystem::path() : settings_.programDir / "System" / "Lg.png");
    form.programDir = settings_.programDir;
    // The editor streams from the record's socket, the link's login socket,
    // with the link's login id; its commands go on the link.
    editor_ = std::make_unique<console::MainFormEditor>();
    editor_->hosts = &settings_.host->Hosts();
    // The face does not exist yet when this is set. The lambda looks at face_ when it is called
    // and gives null until makeMirror has run; slidesOfViewer treats controllers_ the same way.
    editor_->currentViewer = [this] { return face_ ? face_->CurrentWindowViewer_tp() : nullptr; };
    editor_->send = [link = settings_.link](std::span<const uint8_t> message) {
        return sendAsTouchConsole(link, message) >= 0;
    };
    // Nothing hovers on a touch screen: a touch beside the picture gives the
    // tool bars back.
    editor_->focusEnd = console::EEditorFocusEnd::CoverRelease;
    editor_->slidesOfViewer = [this](uint64_t viewerId) -> std::optional<console::RSlideList> {
        return controllers_ ? console::slidesOfControllers(*controllers_)(viewerId) : std::nullopt;
    };
    console::hookViewEditor(form.hooks, *editor_);
    hookTouchForms(form.hooks, forms_, *settings_.host, settings_.link, settings_.language);
    settings_.host->Sync();
    form_ = std::make_unique<console::TMainForm>(std::move(form));
    settings_.host->Hosts().SetMainForm(form_.get());
    makeMirror();
    makeMirrorForms();
    makeSources();
    // After a new login the host record is brought up to date first, so that the picture and the
    // case page opened by the simulated tab click work from the new record and not from the one of
    // the lost session.
    linkEvents_.table().route(kMsgTouchRelogin, [this](platform::MessageEvent&) {
        ++relogins_;
        gLog.info("logged in again (%d)", kMsgTouchRelogin);
        settings_.host->Sync();
        form_->FitLivePicture();
        form_->TabButtonClick(*form_->CaseManager_Button_tc);
    });
    linkEvents_.table().route(kMsgTouchLanguage, [this](platform::MessageEvent&) { LanguageChanged(); });
    // The payload has to be a byte vector; a message that carries anything else is passed over.
    linkEvents_.table().route(kMsgTouchHostMessage, [this](platform::MessageEvent& e) {
        if (const auto* copy = e.payloadAs<std::vector<uint8_t>>()) HostMessage(*copy);
    });
    linkEvents_.table().route(kMsgTouchCaseCycling, [this](platform::MessageEvent&) { refreshCaseButtons(); });
    // The echo matters only to a settings form that is open, so one that was never made or is
    // hidden is left alone.
    linkEvents_.table().route(kMsgTouchWallColour, [this](platform::MessageEvent&) {
        if (forms_.systemManager && forms_.systemManager->isVisible()) forms_.systemManager->WallColourEchoed();
    });
    // The link learns of this receiver last, when the routes are set and the parts exist, so a
    // handler never meets a half-built window.
    if (settings_.link) settings_.link->SetMainForm(&linkEvents_);
}

// The link is detached first so that it stops handing messages to a window being taken apart. What
// is not reset here goes in reverse order of declaration: form_ before sources_, forms_ and
// editor_, which its controls and hooks still reach.
TTouchMainWindow::~TTouchMainWindow() {
    if (settings_.link) settings_.link->SetMainForm(nullptr);
    if (settings_.link) settings_.link->SetSplitForm(nullptr);
    // The dispatch's targets and the window's controls reach the mirror and
    // the controllers; the mirror's viewers live on the window.
    dispatch_.reset();
    // Only the area goes here; the cases_ object itself stays until the members are destroyed.
    // That is why refreshCaseButtons tests both.
    if (cases_) cases_->area.reset();
    if (controllers_) controllers_->owner.reset();
    // The form holds a plain pointer to the mirror, so it has to let go before mirror_ is freed.
    // After that the users go before what they use: the mirror forms and the wrapper stand on the
    // face, and the face stands on mirrorLink_, which is left to the member teardown.
    form_->SetWallMirror(nullptr);
    forms_.mirror.reset();
    mirror_.reset();
    face_.reset();
    settings_.host->Hosts().SetMainForm(nullptr);
}

// Builds the mirror from the bottom up: the link that carries its commands, the face that holds
// the viewers, and the wrapper through which the form sees the face. The form must exist already,
// since it supplies both the surroundings and the parent.
void TTouchMainWindow::makeMirror() {
    TTouchHost* host = settings_.host;
    // The record carries the link's login id (byte 24 of every command): the
    // server drops a command whose login id is not its connection's.
    mirrorLink_ = std::make_unique<console::TMirrorLink>(
        host->Hosts(), [link = settings_.link](const console::PZRPWInfo&, std::span<const uint8_t> data) {
            return sendAsTouchConsole(link, data);
        });
    face_ = std::make_unique<console::TWindowViewerFace>(*mirrorLink_, console::mirrorSurroundings(*form_));
    face_->SetParent(form_->MirrorParent());
    mirror_ = std::make_unique<console::TWallMirrorOfFace>(*face_);
    form_->SetWallMirror(mirror_.get());
}

void TTouchMainWindow::makeMirrorForms() {
    console::TMirrorForms::Settings s;
    s.form.language = settings_.language;
    // The bounds are read from the form at each call, so they follow the window when it is moved
    // or resized.
    s.form.mainFormBounds = [form = form_.get()] { return form->frameGeometry(); };
    s.mainForm = form_.get();
    s.hideMainMark = [form = form_.get()] { form->Mark_Panel_tc->hide(); };
    // The record has no host folder: the one host's templates lie beside the
    // program, where the start-up put them.
    if (!settings_.programDir.empty())
        s.templateFile = [file = TouchFolders{settings_.programDir}.SplitTemplates()] { return file; };
    forms_.mirror = std::make_unique<console::TMirrorForms>(*face_, *mirrorLink_, std::move(s));
    // The host's new viewer colour reaches the splitter from the link.
    if (settings_.link) settings_.link->SetSplitForm(&forms_.mirror->SplitForm());
}

// Runs after sources_ is made and needs forms_.cameras to be set. showCameraList has to come
// first, because the list is used directly below to attach the double-click.
void TTouchMainWindow::makeCameras(console::THostMessageDispatch::Targets& targets) {
    console::TConsoleCameras& cameras = *forms_.cameras;
    console::showCameraList(*form_, cameras);
    cameras.FillTargets(targets);
    cameras.List()->OnItemDblClick = [this](panel::TViewTile&) {
        if (auto* list = forms_.cameras->List()) sources_->CameraDblClick(list->Selected());
    };
}

void TTouchMainWindow::makeControllers(console::THostMessageDispatch::Targets& targets) {
    TTouchHost* host = settings_.host;
    console::MainFormControllersSettings s;
    // The link's send refuses while logged out: the tiles ask nothing more.
    s.send = [link = settings_.link](std::span<const uint8_t> message) {
        // Only a positive result counts as sent; 0 and -1 both tell the controllers that the
        // command did not go out.
        return sendAsTouchConsole(link, message) > 0;
    };
    // Host and record are read when the folder is wanted, so the path follows the record's present
    // ID.
    s.videoFolder = [host] { return host->Depot().GetMaterialDepotPath(host->Record()->Head_r.ID_u64, 0); };
    // A viewer's new address has two places to go, the viewer on the mirror and the editor form
    // open for it. Each is looked up by id and skipped when it is not there.
    s.viewerAddress = [face = face_.get()](uint64_t viewerId, const std::u16string& address) {
        if (console::TWindowViewer* viewer = face->ViewerByID(viewerId)) viewer->SetHost_s16p(address);
        if (auto* editor = console::TViewerVisualEditorForm::OfViewer(viewerId))
            if (editor->URL_Edit_tc) editor->URL_Edit_tc->setText(QString::fromStdU16String(address));
    };
    controllers_ = std::make_unique<console::MainFormControllers>(console::makeMainFormControllers(*form_, std::move(s)));
    console::fillControllerTargets(targets, *controllers_);
    console::fillEditorTargets(targets);
}

void TTouchMainWindow::makeCases(console::THostMessageDispatch::Targets& targets) {
    TTouchHost* host = settings_.host;
    // The start-up fetched the case pictures into this folder; without a
    // program folder there is none to clear.
    casePictures_ = std::make_unique<console::TVideoPreviewCaseSet>(
        [folder = settings_.programDir.empty() ? std::filesystem::path() : settings_.programDir / "System" / "VPCase"](
            uint64_t) { return folder; });
    console::RCaseListSources lists;
    // These lists are collected at the moment the case page asks for them. The camera list is
    // therefore allowed to be filled later, by makeCameras, and counts as empty while there is
    // none.
    lists.websites = [this] { return console::websitesOf(*sources_); };
    lists.sharers = [this] { return console::sharersOf(*sources_); };
    lists.cameras = [this] {
        const auto* list = forms_.cameras->List();
        return list ? console::cameraChannelsOf(*list) : std::vector<console::RCameraChannel>{};
    };
    // The cycle starts or stops on the link's state, asked without a login
    // check: the link's send refuses while logged out.
    auto cycleCase = [face = face_.get(), link = settings_.link](uint8_t mode) {
        // The button toggles: the face is asked for the opposite of the link's present state.
        // While cases are cycling, CycleCase gets false and stops them; otherwise it gets true and
        // starts them in the given mode.
        if (link) face->CycleCase(!link->CaseCycling_b8p(), mode);
    };
    cases_ = std::make_unique<console::MainFormCases>(console::makeMainFormCases(*form_, *mirrorLink_, *face_,
                                                                                 *casePictures_, &host->Depot(),
                                                                                 settings_.language, std::move(lists),
                                                                                 std::move(cycleCase)));
    console::fillCaseTargets(targets, *cases_);
    // A case dropped on the mirror shows it as a double-click does, also
    // while the host cycles its cases.
    cases_->area->Cases().SetDragWhileCasesCycle_b8p(true);
    cases_->area->Teams().OnCycleMarkChanged = [](uint64_t teamId, bool cycling) {
        gLog.info("cycle team %llu %s", static_cast<unsigned long long>(teamId),
                  cycling ? "cycles in a viewer" : "cycles in no viewer");
    };
    // Goes through linkEvents_ under the same message number as the link's own notice, so both
    // ways end in refreshCaseButtons.
    targets.caseButtons = [this](const console::PZRPWInfo&) {
        platform::postMessage(&linkEvents_, kMsgTouchCaseCycling, 0, 0);
    };
    // A case gone on the host takes its pictures with it.
    if (settings_.programDir.empty()) return;
    // The target set by fillCaseTargets is moved into the new function and called first, so the
    // list is cleared before the pictures. This has to stay behind fillCaseTargets, which would
    // otherwise leave nothing to wrap. An empty target is tolerated.
    targets.clearCases = [this, clear = std::move(targets.clearCases)] {
        if (clear) clear();
        casePictures_->ClearCasesImage(0);
    };
    targets.deleteCase = [this, remove = std::move(targets.deleteCase)](uint64_t caseId) {
        if (remove) remove(caseId);
        casePictures_->DeleteCaseImage(0, caseId);
    };
}

void TTouchMainWindow::refreshCaseButtons() {
    // The record is synced before the buttons read it, as the cycling state may have changed since
    // the last sync.
    settings_.host->Sync();
    if (cases_ && cases_->area) cases_->area->RefreshCaseButtons(settings_.host->Record());
}

// Collects the targets of all parts in one table and hands it to the dispatch. Whatever adds a
// target must run before the table is moved, and makeCases must run before the last line, which
// uses cases_.
void TTouchMainWindow::makeSources() {
    console::TSourcePanels::Links links;
    TTouchHost* host = settings_.host;
    links.currentHost = [host] { return host->Record(); };
    // The data goes out unchanged, without sendAsTouchConsole, because links.sender already gives
    // the panels the touch console as sender.
    links.send = [link = settings_.link](const console::PZRPWInfo&, std::span<const uint8_t> data) -> int64_t {
        return link ? link->SendDataToBXOG(data.data(), static_cast<uint32_t>(data.size()), true) : -1;
    };
    links.sender = kComponentTouchConsole;
    links.webSiteWhileLoggedOut = true;
    links.currentViewer = [face = face_.get()] { return face->CurrentWindowViewer_tp(); };
    sources_ = console::makeMainFormSources(*form_, std::move(links), settings_.language);
    console::THostMessageDispatch::Targets targets;
    sources_->FillTargets(targets);
    targets.currentHost = [host] { return host->Record(); };
    targets.checksHost = false;
    targets.inputs = [this](int16_t stopEditTime, std::vector<panel::RInputerTile> list) { ShowInputs(stopEditTime, list); };
    // The one host's depot lists, whatever login they came with.
    targets.materialFiles = [host](uint64_t, uint8_t fileType, uint32_t count, std::span<const uint8_t> data) {
        host->Depot().DecodeFileListData(host->Record()->LoginID_u64, fileType, count, data);
    };
    targets.splitLines = [this](bool hidden) {
        if (settings_.link) settings_.link->SetHideSplitLine_b8p(hidden);
        console::splitLinesChanged(forms_.mirror.get());
    };
    targets.mirror = [face = face_.get()](std::span<const uint8_t> message) {
        // The viewers are counted before and after so that only a message that adds or removes
        // some is logged.
        const size_t before = face->WindowViewerList_tp().size();
        const bool handled = face->HandleHostMessage(message);
        if (const size_t after = face->WindowViewerList_tp().size(); after != before)
            gLog.info("mirror: %zu viewers", after);
        return handled;
    };
    makeControllers(targets);
    makeCases(targets);
    makeCameras(targets);
    dispatch_ = std::make_unique<console::THostMessageDispatch>(std::move(targets));
    sources_->Bind(0, dispatch_.get());
    sources_->RegisterDragSources(*face_);
    dispatch_->SetListHost(console::ESourceList::Cases, 0);
    cases_->area->ShowHost(host->Record());
}

void TTouchMainWindow::ShowInputs(int16_t stopEditTime, const std::vector<panel::RInputerTile>& list) {
    // Stored whatever the list: the modify button's no-change test reads it.
    sources_->TakeStopEditTime(stopEditTime);
    auto* inputs = sources_->Inputs();
    // An empty list on an empty view changes nothing. An empty list on a view with, say, three
    // inputs goes on: Show takes the tiles away and the last line hides the stop-edit time.
    if (list.empty() && inputs->ItemCount_n32p() == 0) return;
    sources_->ShowStopEditTime();
    inputs->Show(list);
    for (int32_t i = 0; i < inputs->ItemCount_n32p(); ++i) {
        panel::TInputerViewItem* item = inputs->Get_ViewItem(i);
        if (!item || !item->Source_r) continue;
        // Show fills the tiles in the general way; here the touch console's own reading of each
        // input replaces developer mark, online state, address and name. Tiles without a source
        // keep what Show gave them.
        const RTouchInput input = touchInput(*item->Source_r);
        item->SetDeveloper_u8p(input.Developer_u8);
        item->SetOnline_b8p(input.Online_b8);
        item->Info_tp()->setText(QString::fromStdU16String(input.IP_s16));
        item->Name_tp()->setText(QString::fromStdU16String(input.Alias_s16));
    }
    if (list.empty()) sources_->HideStopEditTime();
}

uint32_t TTouchMainWindow::StopEditTime() const { return sources_->Edits().StopEditTimes_MouseStatic_u32m; }

void TTouchMainWindow::LanguageChanged() {
    // One form's failure leaves the others to take theirs.
    const std::pair<const char*, std::function<void()>> forms[] = {
        {"main window and forms", [this] { recaptionTouchForms(*form_, forms_, settings_.language); }},
        {"source lists", [this] { sources_->ShowObjectCaption(); }},
    };
    for (const auto& [name, caption] : forms) {
        try {
            caption();
        } catch (const std::exception& e) {
            gLog.warn("captions of the %s: %s", name, e.what());
        }
    }
}

// Main type 2 with subtype 545 or 1901 concerns the program or the wall and is handled here.
// Everything else goes to the dispatch: 2 / 204 does, and so does 1 / 545, because both numbers
// have to match. A message without a readable head is dropped.
void TTouchMainWindow::HostMessage(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    if (head->MainType_e8 != 2 || (head->SubType_e16 != 545 && head->SubType_e16 != 1901)) {
        if (dispatch_) dispatch_->Dispatch(message, settings_.host->Record(), 0);
        return;
    }
    switch (head->SubType_e16) {
        case 545:
            gLog.info("the host asks for a restart");
            if (settings_.restart) settings_.restart();
            return;
        case 1901:
            // The host's sub-controller bounds changed: the wall's rectangle
            // is asked again and the picture laid out to it.
            if (settings_.align && settings_.link) settings_.align->Align(*settings_.link);
            form_->SetPreviewFullScreen(false);
            return;
        default:
            return;
    }
}

console::TMainPictureHandOver& TTouchMainWindow::PictureHandOver() { return form_->PictureHandOver(); }

void TTouchMainWindow::Show() {
    form_->show();
    // The record is synced before it is made current, so that the form starts from the host's
    // latest state.
    settings_.host->Sync();
    settings_.host->Hosts().SetZRPWInfo_Current_prp(settings_.host->Record());
}

}  // namespace console::touch
