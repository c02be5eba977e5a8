#pragma once
// The frame that marks the function button being edited. The main window has
// its own, with grips that resize the button; the bar needs only to put it
// around a button, hide it and ask which button it marks.
#include <QPointer>
#include <QWidget>

namespace console {
class TButton;
}

namespace console::functions {

class IFunctionSizeFrame {
public:
    virtual ~IFunctionSizeFrame() = default;
    // Around the button, on the button's panel, shown in front.
    virtual void FrameButton(console::TButton& button) = 0;
    virtual void HideFrame() = 0;
    // The button it marks, also while hidden; none once emptied.
    virtual console::TButton* FramedButton() const = 0;
    virtual void Empty() = 0;
    virtual bool FrameVisible() const = 0;
};

// A plain frame with the main window's handle size, for a bar that runs
// without the main window's (the test window among them).
class TFunctionButtonFrame : public QWidget, public IFunctionSizeFrame {
public:
    static constexpr int kHandleSize = 12;
    static constexpr int kAlpha = 180;

    TFunctionButtonFrame();
    void FrameButton(console::TButton& button) override;
    void HideFrame() override;
    console::TButton* FramedButton() const override { return button_; }
    void Empty() override { button_ = nullptr; }
    bool FrameVisible() const override { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<console::TButton> button_;
};

}  // namespace console::functions
