#pragma once
// The kit's push button. With owner drawing on it paints one of five faces:
// a picture per mouse state, a rounded or flat coloured face, or one of two
// on/off bars whose chevrons show whether what it folds is open. It keeps its
// own hover and press state, and can be shaped by a region or by a picture
// with a colour key. Clicks reach the owner through QPushButton's clicked().
// Main thread only.
#include <QPushButton>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;

namespace panel {

// Stored by the forms that make buttons: never renumber.
enum EButton_DrawKind : uint8_t {
    E_Button_DrawKind_Image = 0,
    E_Button_DrawKind_Round = 1,
    E_Button_DrawKind_Flat = 2,
    E_Button_DrawKind_OnOffBar = 3,
    E_Button_DrawKind_SimpleOnOffBar = 4,
};

class TButton : public QPushButton {
public:
    using NotifyEvent = std::function<void(TButton& Sender)>;

    explicit TButton(QWidget* parent = nullptr);
    ~TButton() override;

    bool OwnerDraw_b8p() const { return ownerDraw_; }
    // Round and on/off bar faces take their rounded shape here, once: it does
    // not follow later resizes.
    void SetOwnerDraw_b8p(bool on);
    EButton_DrawKind DrawKind_e8p() const { return drawKind_; }
    void SetDrawKind_e8p(EButton_DrawKind kind) { drawKind_ = kind; }  // shows at the next drawing
    bool Opened_b8p() const { return opened_; }
    void SetOpened_b8p(bool opened);

    bool Downed_b8p() const { return downed_; }
    bool Entered_b8p() const { return entered_; }
    bool Focused_b8p() const { return focused_; }  // kept, not drawn
    bool RegionByImage_b8p() const { return regionByImage_; }
    int32_t TransparentColor_n32p() const { return transparentColor_; }

    // Face colours, 0x00BBGGRR; written alone, seen at the next drawing.
    int32_t Color_Enter_n32p = 0xD8A342;
    int32_t Color_Down_n32p = 0x00CCFF;
    int32_t Color_Normal_n32p = 0xBBAB8B;
    int32_t Color_Font_Enter_n32p = 0xFFFFFF;
    int32_t Color_Font_Normal_n32p = 0xFFFFFF;
    int32_t Color_Font_Disabled_n32m = 0x777269;
    // The program's pictures (kit_resources.h) of the image face per state.
    QString ResName_EnterImage_s16p;
    QString ResName_DownImage_s16p;
    QString ResName_NormalImage_s16p;
    // Fired only while owner drawing is on.
    NotifyEvent OnMouseEnter_fp;
    NotifyEvent OnMouseLeave_fp;

    // The window shape, as given.
    void Region_RGN(const QRegion& RGN_u32i);
    // The shape of the picture without its keyed pixels (tolerance: three
    // low bytes, one per colour); the picture is then drawn unscaled. False,
    // with nothing changed, when no picture was given or no shape resulted.
    bool Region_BITMAP(const QImage& BMP_u32i, int32_t TransparentColor_n32i, uint32_t Tolerance_u32i);
    bool Region_BMPResName(const QString& ResName_BMP_s16i, int32_t TransparentColor_n32i, uint32_t Tolerance_u32i);
    bool Region_BMPFileName(const QString& FileName_BMP_s16i, int32_t TransparentColor_n32i,
                            uint32_t Tolerance_u32i);

    // For the face drawers: what the face shows now.
    QColor faceColor() const;
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stateChanged();

    EButton_DrawKind drawKind_ = E_Button_DrawKind_Flat;
    bool focused_ = false;
    bool ownerDraw_ = false;
    bool regionByImage_ = false;
    bool downed_ = false;
    bool entered_ = false;
    int32_t transparentColor_ = 0;
    bool opened_ = true;
};

}  // namespace panel
