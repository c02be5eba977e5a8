#pragma once
// The kit's base of the host's dialogs that draw their own title instead of
// the window manager's frame: a stretched title picture 44 pixels high with
// the caption on it, a picture close button, dragging by the title within
// the desktop (the union of all screens) and rounded corners. Dialogs lay
// their controls out below TitleHeight_n32p(). Main thread only.
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "host/panel/kit/label.h"

namespace panel {

class TImage;

class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption);
    bool TitleVisible_b8p() const { return titleVisible_; }
    void SetTitleVisible_b8p(bool visible);
    bool RoundRect_b8p() const { return roundRect_; }
    // Off leaves the current rounded shape in place.
    void SetRoundRect_b8p(bool on);
    int32_t TitleHeight_n32p() const;
    TImage* CloseButton_tp() const { return CloseButton_Image_tm; }
    TLabel* CaptionLabel() const { return Caption_Label_tm; }
    TImage* TitleImage() const { return Title_Image_tm; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTitle();
    void applyRoundRect();
    void dragStart(QPoint globalAt);
    void dragTo(QPoint globalAt);

    TLabel* Caption_Label_tm = nullptr;
    TImage* Title_Image_tm = nullptr;
    TImage* CloseButton_Image_tm = nullptr;
    bool titleVisible_ = true;
    bool roundRect_ = true;
    QPoint MousePoint_rm;  // screen position at the last drag step
};

}  // namespace panel
