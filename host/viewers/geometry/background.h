#pragma once
// The borderless window over the wall's work area behind all viewers. Its
// inner panel is the parent the viewers sit on; it shows the wall colour and
// an optional picture, and keeps the work area that others clamp to.
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>

#include "host/viewers/geometry/auto_align_splicing.h"
#include "host/viewers/viewer/viewer_mouse.h"

class QMimeData;

namespace viewers {

class BackgroundPicture;

struct DropInfo {
    TPoint at;          // client coordinates: the top-left of a viewer made by the drop
    bool ctrl = false;  // Ctrl held: the drop makes a new viewer
    const QMimeData* data = nullptr;
};

class TBackground : public QWidget {
public:
    struct Settings {
        std::filesystem::path systemDir;  // holds DTI/DTI.ifm
        int32_t wallColor = 0;            // RLocalBasicInfo.WallColor_n32
    };
    // Parts of the host that are not here; each is optional.
    struct Hooks {
        std::function<bool()> titleScrolling;          // scroll titles run: a press sends us back
        std::function<void(int textNumber)> pictureButtonText;  // the panel's background button
        std::function<bool(const DropInfo&)> acceptDrag;
        std::function<void(const DropInfo&)> drop;    // sources of the operator panel
    };
    // Forwarded to the viewer collection.
    struct Events {
        NotifyEvent OnClick, OnDblClick;
        MouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
    };

    TBackground(const TAutoAlignSplicing& geometry, Settings settings, Hooks hooks = {});
    ~TBackground() override;

    // The parent of the viewers.
    QWidget* GetParent() const { return panel_; }
    Events& events() { return events_; }

    // The work area: the limit rectangle while showing is limited, else the
    // maximal wall; with move the window takes those bounds.
    void InitWorkArea(bool move);
    TRect MaxBoundsRect_rp() const { return MaxBoundsRect_rm; }

    int32_t Color() const { return color_; }
    void SetColor(int32_t colorRef);

    // Only a regular, readable picture file is taken; the file is remembered
    // (DTI.ifm) only after it loaded. False leaves the previous picture.
    bool Show_Image(const std::filesystem::path& file);
    void Clear_Image();
    const std::filesystem::path& ImageFile_s16p() const { return File_Image_s16m; }
    const QImage& picture() const;

    void SendToBack();
    void BringToTop();
    void BringToTopMost();

    // The inner panel's client rectangle, and its mapping to desktop pixels.
    TRect clientRect() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // Client coordinates of any widget on the panel (viewers in viewers too).
    TPoint widgetToScreen(const QWidget* w, TPoint p) const;
    TPoint screenToWidget(const QWidget* w, TPoint p) const;

    // A viewer made by a Ctrl-drop at a point: half the work area, or
    // 1920 x 1080 on a larger one, moved left and up to end inside it.
    static TRect dropViewerRect(const TRect& workArea, TPoint at);

protected:
    void showEvent(QShowEvent* e) override;

private:
    friend class BackgroundPicture;
    void onMouseDown(const MouseInfo& m);
    void onMouseUp(const MouseInfo& m);
    void onDoubleClick();
    void setPictureButtonText(int textNumber);

    const TAutoAlignSplicing& geometry_;
    const Settings settings_;
    Hooks hooks_;
    Events events_;
    BackgroundPicture* Image_tm;  // AlphaBlend_Panel_tc with its picture
    QWidget* panel_;
    TRect MaxBoundsRect_rm;
    std::filesystem::path File_Image_s16m;
    int32_t color_ = 0;
    bool Showed_b8m = false;
    Qt::MouseButton DownButton_e8m = Qt::MiddleButton;
    TPoint MouseDownPoint_rm;
    bool Moving_b8m = false;
};

}  // namespace viewers
