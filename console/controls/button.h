#pragma once
// The consoles' push button: painted wholly from skin pictures (one face per
// mouse state), its window cut to a cut-corner outline or one of four stored
// tab shapes, a border drawn along that outline and a caption that can wrap
// by characters. A selected button always shows its down face.
// Main thread only.
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

namespace panel {
class TImage;
}

namespace console {

class TButton : public QPushButton {
public:
    using NotifyEvent = std::function<void(TButton& Sender)>;
    using MouseEvent = std::function<void(TButton& Sender, QMouseEvent& event)>;
    using PaintEvent = std::function<void(TButton& Sender, QPainter& canvas)>;

    explicit TButton(QWidget* parent = nullptr);

    // Corner cut; the sizes are also the steps of the stored shapes. The
    // flags and sizes are plain fields, seen at the next shaping.
    bool CutCorner_b8p() const { return CutCorner_b8m; }
    void SetCutCorner_b8p(bool on);
    int32_t CutCorner_X_n32m = 6;
    int32_t CutCorner_Y_n32m = 6;
    bool CutCorner_TopLeft_b8m = true;
    bool CutCorner_TopRight_b8m = false;
    bool CutCorner_BottomRight_b8m = true;
    bool CutCorner_BottomLeft_b8m = false;

    // Stored shape 0..3; any other index resets the stored index to 0 and
    // changes nothing else.
    void Use_PrevRegion(int32_t RegionIndex_n32i);
    bool Used_PrevRegion_b8m() const { return usedPrevRegion_; }
    int32_t Index_PrevRegion_n32m() const { return indexPrevRegion_; }
    int32_t PointCount_PrevRegion_n32m() const { return pointCount_; }
    // The current outline, zero after its last point.
    const std::array<QPoint, 64>& Points_arm() const { return points_; }

    void ResizeByCaption();
    // The window keeps the pixels of the stretched picture that are not pure
    // white; the colour does not change the rule.
    void TransparentRegion(int32_t TransparentColor_n32i, const panel::TImage* RegionImage_ti);
    // The window keeps the pixels whose blue exceeds the threshold; nothing
    // happens without a picture.
    void PNGRegion(const panel::TImage* PNG_ti, uint8_t MaxTransparentValue_u8i);
    void PNGRegion(const QString& PNG_ResourceName_s16i, uint8_t MaxTransparentValue_u8i);
    void CancelRegion();

    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool on);
    bool OwnerDraw_b8p() const { return ownerDraw_; }
    void SetOwnerDraw_b8p(bool on);
    bool Selected_b8p() const { return selected_; }
    void SetSelected_b8p(bool on);
    bool WordWrap_b8p() const { return wordWrap_; }
    void SetWordWrap_b8p(bool on);
    uint32_t CaptionBorderWidth_u32p() const { return captionBorderWidth_; }
    void SetCaptionBorderWidth_u32p(uint32_t width);

    QString NormalImage_PNGResName_s16p() const { return normalName_; }
    QString EnterImage_PNGResName_s16p() const { return enterName_; }
    QString DownImage_PNGResName_s16p() const { return downName_; }
    QString ICONImage_PNGResName_s16p() const { return iconName_; }
    void SetNormalImage_PNGResName_s16p(const QString& name);
    void SetEnterImage_PNGResName_s16p(const QString& name);
    void SetDownImage_PNGResName_s16p(const QString& name);
    void SetICONImage_PNGResName_s16p(const QString& name);

    bool DrawBorder_b8p() const { return drawBorder_; }
    void SetDrawBorder_b8p(bool on);
    int32_t BorderColor_Normal_n32p() const { return borderNormal_; }
    int32_t BorderColor_Enter_n32p() const { return borderEnter_; }
    int32_t BorderColor_Down_n32p() const { return borderDown_; }
    int32_t BorderColor_Current_n32m() const { return borderCurrent_; }
    void SetBorderColor_Normal_n32p(int32_t color);
    void SetBorderColor_Enter_n32p(int32_t color);
    void SetBorderColor_Down_n32p(int32_t color);
    // Kept doubled: the window's shape keeps the inner half of the pen.
    int32_t BorderWidth_n32m() const { return borderWidth_; }
    void SetBorderWidth_n32p(int32_t width);

    // The face shown now.
    const QImage& Png_Current() const { return *current_; }
    bool MouseEntered_b8m() const { return mouseEntered_; }

    PaintEvent OnPaint;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    void* Data_pc = nullptr;
    void* DataEx_pc = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Face { Normal, Enter, Down };
    void showFace(Face face);
    void loadFace(QImage& face, const QString& name);
    void applyCutCorners();
    void applyOutline(const std::vector<QPoint>& outline);
    void paintCaption(QPainter& painter);
    void paintBorder(QPainter& painter);

    bool CutCorner_b8m = true;
    bool usedPrevRegion_ = false;
    int32_t indexPrevRegion_ = 0;
    int32_t pointCount_ = 0;
    std::array<QPoint, 64> points_{};
    bool parentBackground_ = true;
    bool ownerDraw_ = true;
    bool selected_ = false;
    bool wordWrap_ = false;
    uint32_t captionBorderWidth_ = 0;
    bool drawBorder_ = true;
    int32_t borderNormal_ = 10569739;
    int32_t borderEnter_ = 16495224;
    int32_t borderDown_ = 16094796;
    int32_t borderCurrent_ = 10569739;
    int32_t borderWidth_ = 2;
    QString normalName_ = QStringLiteral("Button_1");
    QString enterName_ = QStringLiteral("Button_2");
    QString downName_ = QStringLiteral("Button_3");
    QString iconName_;
    QImage normal_, enter_, down_;
    const QImage* current_ = &normal_;
    bool mouseEntered_ = false;
};

}  // namespace console
