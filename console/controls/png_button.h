#pragma once
// A panel showing a skin picture with a caption in front: the consoles'
// picture buttons. An optional second picture is drawn over the first,
// centred and shifted down. Every event of the panel, picture and caption
// fires as the button's own. Main thread only.
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

#include "host/panel/kit/panel.h"

namespace panel {
class TImage;
class TLabel;
}  // namespace panel

namespace console {

// The base with the overlay drawn centred on it, shifted down by offsetTop;
// the base alone without an overlay, null without a base.
QImage overlaidPicture(const QImage& base, const QImage& overlay, int32_t offsetTop);

class TPNGButton : public panel::TPanel {
public:
    using NotifyEvent = std::function<void(TPNGButton& Sender)>;
    using MouseEvent = std::function<void(TPNGButton& Sender, QMouseEvent& event)>;

    explicit TPNGButton(QWidget* parent = nullptr);

    QString ResourceName_s16p() const { return ResourceName_s16m; }
    void SetResourceName_s16p(const QString& name);
    QString OverlyingResourceName_s16p() const { return OverlyingResourceName_s16m; }
    void SetOverlyingResourceName_s16p(const QString& name);
    int32_t OverlyOffset_Top_n32m = 0;

    panel::TImage* Image_tp() const { return image_; }
    panel::TLabel* Caption_tp() const { return label_; }
    bool Selected_b8m = false;
    bool Entered_b8m() const { return entered_; }

    NotifyEvent OnClick_fm;
    NotifyEvent OnDblClick_fm;
    MouseEvent OnMouseDown_fm;
    MouseEvent OnMouseUp_fm;
    MouseEvent OnMouseMove_fm;
    NotifyEvent OnMouseEnter_fm;
    NotifyEvent OnMouseLeave_fm;
    NotifyEvent OnResize_fm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void redraw();
    void entered();
    void left();

    panel::TImage* image_;
    panel::TLabel* label_;
    QString ResourceName_s16m;
    QString OverlyingResourceName_s16m;
    bool entered_ = false;
};

}  // namespace console
