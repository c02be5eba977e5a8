#pragma once
// One title on the wall: a frameless, always-on-top window over the title's
// area, which clips; in it the panel (the title's colour and alpha) and the
// text, which the title's mover carries through the area.
//  - With a compositor the window has an ARGB visual: the panel blends, the
//    text is drawn over it.
//  - Without one, the panel is drawn solid over the whole area and the text
//    over it; a title without a panel is cut to the pixels of its letters
//    (the window's shape, drawn unsmoothed in the font's colour), so the wall
//    shows through everywhere else, also between the letters.
// Only a part of a long text is drawn at a time (what the area shows and half
// the area either side of it along the movement): what a title costs follows
// its area, not its text or its font size.
// Main thread only, except the mover's own thread.
#include <QFont>
#include <QRegion>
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

// The title's area on the desktop; an area turned over is empty, and every
// side is held to common::kTitleAreaSideMax (the readers refuse more).
QRect areaOf(const RScrollTitle_Info& title);

// The part of a text of size text, standing at `at` in an area of size area,
// that is drawn: all of it when it is no larger than twice the area, else
// what the area shows and half the area either side along the movement.
QRect drawnPartFor(QSize text, QPoint at, QSize area, uint8_t direction);

class TScrollForm {
public:
    struct Options {
        bool blended = false;  // a compositor runs
        bool shaped = false;   // no compositor, but X11: cut the window's shape
        std::chrono::milliseconds period{16};
        TThread_ScrollTitle::PassProbe probe;
    };
    enum class EUpdate { None, Speed, Panel, Layout };

    TScrollForm(const RScrollTitle_Info& title, const Options& options);
    ~TScrollForm();  // stops the mover, then closes the window
    TScrollForm(const TScrollForm&) = delete;
    TScrollForm& operator=(const TScrollForm&) = delete;

    uint32_t id() const { return title_.Act_r.ID_u32; }
    const RScrollTitle_Info& title() const { return title_; }
    EUpdate update(const RScrollTitle_Info& fresh);
    void BringToFront();
    // The main thread's timer: the text goes where the mover has got to.
    void apply();

    uint64_t layouts() const { return layouts_; }
    uint64_t raises() const { return raises_; }
    TThread_ScrollTitle::Snapshot mover() const { return mover_.snapshot(); }
    QWidget* areaWindow() const { return area_.get(); }
    // Where the text stands in the area as the window shows it now, its size,
    // and the part of it drawn (text coordinates).
    QPoint shownAt() const { return shownAt_; }
    QSize textSize() const { return text_layout_.size; }
    QRect drawnPart() const { return drawn_; }
    // Whether the window is cut to the letters (no panel, no compositor).
    bool cutToLetters() const { return options_.shaped && !title_.BGPanel_r.Show_b8; }

private:
    void layout();
    void showPanel();
    void draw(QRect part);
    void moveText(QPoint at);
    void reshape();
    void setMotion();

    const Options options_;
    RScrollTitle_Info title_;
    TitleTextLayout text_layout_;
    QFont font_;
    std::unique_ptr<QWidget> area_;
    QRect drawn_;
    QRegion letters_;  // cutToLetters: the drawn part's letter pixels, text coordinates
    QPoint shownAt_;
    uint64_t shownGeneration_ = 0;
    uint64_t layouts_ = 0;
    uint64_t raises_ = 0;
    TThread_ScrollTitle mover_;  // last: stops before the window goes
};

}  // namespace ticker
