#pragma once
// docplayer's main form: it owns the document's conversion and its page view,
// the link thread and the manager threads, and takes the window messages
// ($0464 start and control, $0467 slide and zoom commands, $0468 fit) that
// the threads post. Headless it converts and draws but embeds nothing.
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "common/net/udp_client.h"
#include "platform/presence.h"
#include "players/office/docplayer/office_command_line.h"
#include "players/office/docplayer/office_converter.h"
#include "players/office/docplayer/office_link_thread.h"

class QWindow;
class TLanguageManager;

namespace platform {
class MessageEvent;
}

namespace docplayer {

class TPageView;
class TPPTPlayer;
class TThread_DocumentManager;

class TMainForm : public QWidget {
public:
    struct Settings {
        std::filesystem::path hostDir;
        std::chrono::milliseconds mutexLimit{60000};  // the close mutexes
        std::chrono::milliseconds heartEvery{5001};
    };
    TMainForm(Settings settings, ROfficeCommandLine line, std::optional<platform::NamedMutex> startupGate);
    ~TMainForm() override;

    // After an accepted command line: sends the form back, posts the first
    // play when the play window is a window (at least 2) and opens the link.
    void start();

    uint32_t formHandle() const { return formHandle_; }
    TPageView* pageView() const { return view_; }
    TPPTPlayer* pptPlayer() const { return ppt_.get(); }
    int zoom() const;
    bool playing() const { return playing_; }
    bool holdsStartupGate() const { return startupGate_.has_value(); }
    int32_t CurrentSlideIndex_n32p() const { return CurrentSlideIndex_n32m; }
    uint64_t viewerId() const { return line_.ViewerID_u64m; }
    TSharedSlides& sharedSlides() { return slides_; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void StartPlayMsg(platform::MessageEvent& m);
    void SlideControlMsg(platform::MessageEvent& m);
    void FitPlayWindowMsg();
    void play();
    void converted(TOfficeConverter::Result pdf, std::optional<std::filesystem::path> titles);
    void embed();
    void fit();
    void stopPlayer();
    void onSlideTimer();
    void publishSlides();

    const Settings settings_;
    const ROfficeCommandLine line_;
    std::optional<platform::NamedMutex> startupGate_;
    std::optional<platform::WindowPresence> presence_;
    std::unique_ptr<TLanguageManager> language_;
    std::unique_ptr<TOfficeConverter> converter_;
    std::thread convertThread_;
    TPageView* view_ = nullptr;
    std::unique_ptr<TPPTPlayer> ppt_;
    QWindow* playWindow_ = nullptr;  // the host's, when embedded
    uint32_t formHandle_ = 0;
    bool Terminated_b8m = false;
    bool playing_ = false;
    int32_t ResizeCount_n32m = 0;
    int32_t CurrentSlideIndex_n32m = -1;
    TSharedSlides slides_;
    std::unique_ptr<TThread_OfficeManager> link_;
    std::unique_ptr<TThread_DocumentManager> documentManager_;
    QTimer slideTimer_;  // CurrentSlideTimer_tc, while a presentation plays
    TClientSocket_UDP ClientSocket_tm;  // the slide-change report
};

// Waits for the named mutex, polling every step, at most limit; nullopt when
// the time ran out (or stop was set).
std::optional<platform::NamedMutex> waitForMutex(std::string_view name, std::chrono::milliseconds limit,
                                                 std::chrono::milliseconds step = std::chrono::milliseconds(25));

}  // namespace docplayer
