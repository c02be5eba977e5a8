#pragma once
// The window the touch console shows the wall in: the multi-host console's
// main window at the touch console's bounds, its one host current, until the
// touch console's own main window takes its place. The link's messages come
// here; a re-login brings the host record up to date.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "console/multi/sources/host_message_dispatch.h"
#include "console/touch/touch_forms.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "platform/messages.h"

class TLanguageManager;

namespace console {
class THostMessageDispatch;
class TMainForm;
class TMainPictureHandOver;
class TSourcePanels;
class TMirrorLink;
class TWindowViewerFace;
class TWallMirrorOfFace;
struct MainFormControllers;
struct MainFormCases;
struct MainFormEditor;
class TVideoPreviewCaseSet;
}  // namespace console

namespace console::touch {

class TAutoAlignSplicing;
class TQDMX_MessageManager;
class TTouchHost;

class TTouchMainWindow {
public:
    struct Settings {
        TTouchHost* host = nullptr;
        TQDMX_MessageManager* link = nullptr;  // its messages come here while the window lives
        TAutoAlignSplicing* align = nullptr;  // asked again when the host's wall changes
        TLanguageManager* language = nullptr;
        // The host asked for a new copy of the program (545); empty: nothing.
        std::function<void()> restart;
        // Holds System/Lg.png (read once, then deleted) and Bin/HApp/.
        std::filesystem::path programDir;
    };

    explicit TTouchMainWindow(Settings settings);
    ~TTouchMainWindow();
    TTouchMainWindow(const TTouchMainWindow&) = delete;
    TTouchMainWindow& operator=(const TTouchMainWindow&) = delete;

    // Shown with the host record made current (its picture then fits the wall).
    void Show();
    console::TMainForm& Form() { return *form_; }
    console::TSourcePanels& Sources() { return *sources_; }
    console::TWindowViewerFace& Mirror() { return *face_; }
    console::MainFormControllers& Controllers() { return *controllers_; }
    console::MainFormCases& Cases() { return *cases_; }
    const console::MainFormEditor& Editor() const { return *editor_; }
    console::TMainPictureHandOver& PictureHandOver();
    int Relogins() const { return relogins_; }
    // One of the host's messages as the link handed it over.
    void HostMessage(std::span<const uint8_t> message);
    // The host's language changed: every open form takes its captions again.
    void LanguageChanged();
    // The host's inputs (1 / 204) with the touch console's states; the
    // stop-edit time kept.
    void ShowInputs(int16_t stopEditTime, const std::vector<panel::RInputerTile>& list);
    uint32_t StopEditTime() const;

private:
    void makeSources();
    void makeMirror();
    // The splitter and template forms on the mirror, the templates from the
    // one host's copy the start-up fetched.
    void makeMirrorForms();
    // The camera page's channels and the camera form's devices follow the
    // host's pushes over the link.
    void makeCameras(console::THostMessageDispatch::Targets& targets);
    void makeControllers(console::THostMessageDispatch::Targets& targets);
    void makeCases(console::THostMessageDispatch::Targets& targets);
    // The case buttons after the link's case-cycling state.
    void refreshCaseButtons();

    Settings settings_;
    platform::MessageReceiver linkEvents_{"touch.window"};
    // The view-edit button's editor; the window's hook reaches it.
    std::unique_ptr<console::MainFormEditor> editor_;
    TTouchForms forms_;  // outlives the window, whose buttons open them
    // Both go after the window, whose controls reach them.
    std::unique_ptr<console::TSourcePanels> sources_;
    // The mirror's commands and the controllers' go over the link.
    std::unique_ptr<console::TMirrorLink> mirrorLink_;
    std::unique_ptr<console::TWindowViewerFace> face_;
    std::unique_ptr<console::TWallMirrorOfFace> mirror_;
    std::unique_ptr<console::MainFormControllers> controllers_;
    std::unique_ptr<console::TVideoPreviewCaseSet> casePictures_;
    std::unique_ptr<console::MainFormCases> cases_;
    std::unique_ptr<console::THostMessageDispatch> dispatch_;
    std::unique_ptr<console::TMainForm> form_;
    int relogins_ = 0;
};

}  // namespace console::touch
