#pragma once
// The wall commands (MainType 2) that reach the main window as message 2124,
// carried out on the main thread against the viewer engine. One row per sub
// type; every body is read with bounds checks against the datagram and its
// Size_u32, and a short or inconsistent command is dropped whole (counted
// and logged), so a cut command never changes the wall halfway.
//
//   ViewerCommandDispatch dispatch(engine, &geometry, links);
//   hooks.viewerCommand = [&](platform::MessageEvent& m) { dispatch.handle(m); };
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

class QWidget;

#include "common/base/message.h"
#include "host/viewers/face/viewer_engine.h"
#include "platform/log.h"
#include "platform/messages.h"

namespace contents {
class TLEDClocker;
class TWeatherShower;
class TScrollTitler;
}  // namespace contents
namespace panel {
class TPreviewCaseListView;
class TWebSitePage;
class TAppDockPage;
class TCasesPage;
class TViewerCycleTeamPage;
}  // namespace panel
namespace viewers {
class TVideoPreviewCaseSet;
class TThread_PreviewCaseCycler;
class TViewerCycleTeamManager;
}  // namespace viewers

struct ViewerCommandStats {
    uint64_t Handled = 0;
    uint64_t Ignored = 0;    // other sub types, other main types, no payload
    uint64_t Malformed = 0;  // short, or Size_u32 disagrees with the datagram
};

class ViewerCommandDispatch {
public:
    // What the rows reach beyond the viewer engine; an unwired link makes its
    // row do nothing (noted once in the log).
    struct Links {
        std::function<bool()> screensOn;   // TMainForm::Startup_Screen
        std::function<bool()> screensOff;  // TMainForm::Shutdown_Screen
        std::function<bool(int message, int64_t wParam, int64_t lParam)> postToMainWindow;
        std::function<bool()> powerOff;    // the PC itself
        std::function<bool()> caseCycling;
        std::function<bool()> hideSplitLine;
        std::function<void(bool hide)> setHideSplitLine;
        std::function<void(int32_t colorRef)> setViewerColor;  // stored; the viewers repaint from it
        std::function<void(int32_t colorRef)> setWallColor;
        // Cases, their cycler, the cycle teams and the split templates; a row
        // whose part is missing does nothing (noted once).
        viewers::TVideoPreviewCaseSet* cases = nullptr;
        viewers::TThread_PreviewCaseCycler* caseCycler = nullptr;
        viewers::TViewerCycleTeamManager* teams = nullptr;
        // The cases page's list: the plan rows go through its checks and send 202.
        panel::TPreviewCaseListView* caseList = nullptr;
        // The panel's cases and cycle-team pages: the case rows press their
        // buttons (no questions asked), the team rows keep the team list.
        panel::TCasesPage* casesPage = nullptr;
        panel::TViewerCycleTeamPage* teamPage = nullptr;
        std::function<bool()> panelVisible;
        std::function<void()> hidePanel;
        std::filesystem::path splitTemplateFile;
        // The LED clock and the weather panel on the wall.
        contents::TLEDClocker* clock = nullptr;
        contents::TWeatherShower* weather = nullptr;
        // The scroll titles: the consoles' title rows, and the titles a new case keeps.
        contents::TScrollTitler* titler = nullptr;
        // To the operator panel, which carries out the title rows and follows
        // the clock and weather rows on its page; unwired, the titles change
        // directly and the page is not told.
        std::function<bool(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload>)>
            postToPanel;
        // 855: the cameras reload their file and tell camwatch and the sub-controller.
        std::function<void()> reloadVideoDevices;
        // 541: the desktops page's modify pressed for that sharer (id, name,
        // alarm text, system kind, stop-edit time in seconds).
        std::function<void(const std::u16string& id, const std::u16string& name, const std::u16string& alarm,
                           uint8_t kind, int32_t stopEditTime)>
            modifyDesktop;
        // The operator panel and its web-site and application pages, whose
        // buttons 529-532 press; null until the panel has them.
        std::function<QWidget*()> operatorPanel;
        std::function<panel::TWebSitePage*()> webSitePage;
        std::function<panel::TAppDockPage*()> appDockPage;
        // The operator panel's buttons, pressed for a remote operator with Tag -1
        // (no confirmation) and the panel's visibility kept; unwired, the rows
        // act on the wall themselves.
        std::function<void()> pressSplitLine;
        std::function<void(int16_t index)> pressSplitTemplate;
        std::function<void(const viewers::TRect& rect, bool limit)> pressWorkArea;
        std::function<void(bool viewer, int32_t colorRef)> pressColour;
    };

    ViewerCommandDispatch(viewers::ViewerEngine& engine, viewers::TAutoAlignSplicing* geometry, Links links);

    // The main form's hook for 2124: the event owns the copy (RWallCommand).
    void handle(platform::MessageEvent& message);
    // False when the command was dropped or ignored.
    bool dispatch(std::span<const uint8_t> datagram);
    const ViewerCommandStats& stats() const { return stats_; }

    // The sub types that have a row, for the table's own test.
    static std::vector<uint16_t> subTypes();

private:
    // One received command: its head and the reader over its body, which never
    // reaches past Size_u32.
    struct Command {
        RMessageHead_Head head;
        std::span<const uint8_t> data;  // the whole message, exactly Size_u32 bytes
        size_t bodyAt;
        common::ByteReader body() const { return common::ByteReader(data.subspan(bodyAt)); }
        // Head-relative, for the rows that name offsets from the head.
        common::ByteReader from(size_t offset) const {
            return common::ByteReader(offset <= data.size() ? data.subspan(offset) : std::span<const uint8_t>{});
        }
        bool fromConsole() const { return bodyAt == 32; }
        uint8_t kind() const { return head.Head_r.Kind_u8; }
    };
    using Run = bool (ViewerCommandDispatch::*)(const Command&);
    struct Row {
        uint16_t subType;
        Run run;
    };
    static const Row kRows[];

    bool activate(const Command& c);
    bool doubleClick(const Command& c);
    bool split(const Command& c);
    bool manualViewer(const Command& c);
    bool viewerInViewer(const Command& c);
    bool free(const Command& c);
    bool freeInRect(const Command& c);
    bool move(const Command& c);
    bool resize(const Command& c);
    bool play(const Command& c);
    bool stop(const Command& c);
    bool sound(const Command& c);
    bool swap(const Command& c);
    bool dockWindow(const Command& c);
    bool dockApplication(const Command& c);
    bool splitLines(const Command& c);
    bool backgroundPicture(const Command& c);
    bool clearBackgroundPicture(const Command& c);
    bool moveToRect(const Command& c);
    bool workArea(const Command& c);
    bool zOrder(const Command& c);
    bool colours(const Command& c);
    bool screensOn(const Command& c);
    bool power(const Command& c);
    bool sharedDesktopEnded(const Command& c);
    bool connectDesktop(const Command& c);
    bool replayMedia(const Command& c);
    bool reloadVideoDevices(const Command& c);
    bool modifyDesktop(const Command& c);
    bool caseCycle(const Command& c);
    bool createCase(const Command& c);
    bool deleteCase(const Command& c);
    bool casePlan(const Command& c);
    bool showCase(const Command& c);
    bool teamOnViewer(const Command& c);
    bool addTeam(const Command& c);
    bool modifyTeam(const Command& c);
    bool deleteTeam(const Command& c);
    bool splitTemplate(const Command& c);
    bool createTitle(const Command& c);
    bool modifyTitle(const Command& c);
    bool deleteTitle(const Command& c);
    bool storeTeam(const Command& c);
    bool clockClose(const Command& c);
    bool clockOpen(const Command& c);
    bool clockLineWide(const Command& c);
    bool clockColor(const Command& c);
    bool clockAlpha(const Command& c);
    bool clockPosition(const Command& c);
    bool weatherClose(const Command& c);
    bool weatherOpen(const Command& c);
    bool weatherCity(const Command& c);
    bool weatherColor(const Command& c);
    bool weatherAlpha(const Command& c);
    bool weatherPosition(const Command& c);
    bool addWebSite(const Command& c);
    bool deleteWebSite(const Command& c);
    bool addApplication(const Command& c);
    bool deleteApplication(const Command& c);
    contents::TLEDClocker* clock();
    // $AC12 to the panel after a clock or weather row.
    void panelFollows(int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload> payload = {});
    contents::TWeatherShower* weather();

    void splitBand(viewers::TRect band, int32_t rows, int32_t columns);
    void sendViewerInfoReply(const RMessageHead_Head& head, viewers::TWindowViewer* v);
    viewers::TRect baseOf(const viewers::TWindowViewer* v) const;
    bool placeViewer(viewers::TWindowViewer* v, const viewers::TRect& bounds);
    void unwired(std::string_view link, std::string_view neededFor);
    void teamListChanged(uint64_t teamId);
    // Before an edit of the wall, so that the operator panel's back button returns to it.
    void recordUndo();

    viewers::ViewerEngine& engine_;
    viewers::TAutoAlignSplicing* geometry_;
    Links links_;
    ViewerCommandStats stats_;
    platform::Log log_{"viewer-commands"};
    MissingHooks unwired_{"viewer-commands"};
};
