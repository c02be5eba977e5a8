#pragma once
// One title on the wall: three frameless, always-on-top windows. The area
// window clips; inside it the panel (the title's colour and alpha) and the
// text window, which the title's mover carries through the area. With a
// compositor the area has an ARGB visual and blends; without one its shape is
// cut to the text (and the panel), so the wall shows through elsewhere.
// Main thread only, except the mover's own thread.
#include <QFont>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/title_record.h"
#include "players/small/tickerband/title_mover.h"
#include "players/small/tickerband/title_text_layout.h"

namespace ticker {

using common::RScrollTitle_Info;

// What a new record changes against the one drawn last (same id assumed).
bool TitleInfoChanged(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh);
bool OnlySpeedChange(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh);
bool OnlyGBValueChange(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh);

// 0x00BBGGRR as Qt's colour.
QColor colorOf(int32_t colorRef, int alpha = 255);

class TScrollForm {
public:
    struct Options {
        bool blended = false;  // a compositor runs
        bool shaped = false;   // no compositor, but X11: cut the area's shape
        std::chrono::milliseconds period{16};
        TThread_ScrollTitle::PassProbe probe;
    };
    enum class EUpdate { None, Speed, Panel, Layout };

    TScrollForm(const RScrollTitle_Info& title, const Options& options);
    ~TScrollForm();  // stops the mover, then closes the windows
    TScrollForm(const TScrollForm&) = delete;
    TScrollForm& operator=(const TScrollForm&) = delete;

    uint32_t id() const { return title_.Act_r.ID_u32; }
    const RScrollTitle_Info& title() const { return title_; }
    EUpdate update(const RScrollTitle_Info& fresh);
    void BringToFront();
    // The main thread's timer: the text window goes where the mover has got to.
    void apply();

    uint64_t layouts() const { return layouts_; }
    uint64_t raises() const { return raises_; }
    TThread_ScrollTitle::Snapshot mover() const { return mover_.snapshot(); }
    QWidget* areaWindow() const { return area_.get(); }
    QWidget* panelWindow() const { return panel_; }
    QWidget* textWindow() const { return text_; }

private:
    void layout();
    void updateBG(const common::RScrollTitle_BGPanel& panel);
    void reshape();
    void setMotion();

    const Options options_;
    RScrollTitle_Info title_;
    TitleTextLayout text_layout_;
    std::unique_ptr<QWidget> area_;
    QWidget* panel_ = nullptr;  // children of area_
    QWidget* text_ = nullptr;
    QPoint shownAt_;
    uint64_t shownGeneration_ = 0;
    uint64_t layouts_ = 0;
    uint64_t raises_ = 0;
    TThread_ScrollTitle mover_;  // last: stops before the windows go
};

}  // namespace ticker
