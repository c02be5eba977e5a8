#pragma once
// The web player's main form: one page in a browser view, undocked over the
// host's play window while it loads and docked into that window once loaded.
// It carries out the page steps the workers post (load, fit, positions,
// scroll bars, input), the scroll and zoom steps, the periodic reload, the
// saved positions and the automatic login.
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "players/web/webplayer/auto_login.h"
#include "players/web/webplayer/hidden_scroll_list.h"
#include "players/web/webplayer/page_positions.h"
#include "players/web/webplayer/web_command_line.h"
#include "platform/messages.h"

class QWebEngineView;
class QWindow;

namespace webplayer {

class TWebPlayerLink;
class TWEBPageControler;

class TMainForm : public QWidget {
public:
    TMainForm(const RWebPlayerLine& line, std::filesystem::path folder);
    ~TMainForm() override;

    void setLink(TWebPlayerLink* link) { link_ = link; }
    uint64_t windowId() const;

    // Steps other parts call.
    void UpdatePage(const std::u16string& url);
    void SavePagePosition();
    void SetScrollBarsHidden(bool hidden);  // and the list
    void ToggleScrollBars();
    void SetHiddenFlag(bool hidden) { HideScrollBar_b8m = hidden; }  // any thread
    void SetScrollStep(int32_t step);  // any thread
    void ScrollBy(int32_t dx, int32_t dy);  // drag and wheel: offsets stay >= 0
    void ZoomStep(bool in);
    void SetControlerParent(uint32_t parentHandle);
    void RemoveControler();
    TWEBPageControler* controler() const { return controler_.get(); }

    // What the tests look at.
    int32_t deltaX() const { return DeltaX_n32m; }
    int32_t deltaY() const { return DeltaY_n32m; }
    double zoom() const;
    bool loaded() const { return Loaded_Url_b8m.load(); }
    bool docked() const { return Docked_b8m; }
    bool hiddenFlag() const { return HideScrollBar_b8m.load(); }
    QWebEngineView& browser() { return *WebBrowser_; }
    void takeLogin(RSplitUrl url);
    int loginRuns() const { return loginRuns_; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void pageCommand(int64_t wParam, int64_t lParam);
    void applyPositionFile(const std::filesystem::path& file);
    void navigationComplete(const QUrl& url);
    void scrollTick();
    void runScript(const QString& script);
    void scrollPage();
    QSize playSize() const;
    QRect browserRect() const;
    void fit(bool automaticZoom);
    void dock();
    void undock();
    void autoZoomFactor();
    QWindow* playWindow();

    RWebPlayerLine line_;
    std::filesystem::path folder_;
    TWebPlayerLink* link_ = nullptr;
    platform::MessageTable table_{"webplayer"};
    QWebEngineView* WebBrowser_ = nullptr;
    QTimer ScrollTimer_, UpateURL_Timer_tc, Update_Timer_tc;
    std::atomic<int32_t> scrollStep_{0};
    int UpdateKind_u8m = 0;
    std::atomic<bool> Loaded_Url_b8m{false};
    double ZoomLevel_f64m = 1.0;
    int32_t DeltaX_n32m = 0, DeltaY_n32m = 0;
    std::atomic<bool> HideScrollBar_b8m{false};
    bool Docked_b8m = false;
    TPagePositions positions_;
    THiddenScrollList hiddenList_;
    std::mutex loginMutex_;  // guards login_: the heartbeat worker hands it over
    std::optional<RAutoLogin> login_;
    int loginRuns_ = 0;
    QWindow* playWindow_ = nullptr;
    std::unique_ptr<TWEBPageControler> controler_;
};

}  // namespace webplayer
