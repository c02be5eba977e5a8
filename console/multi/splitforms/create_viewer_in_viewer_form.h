#pragma once
// One button that opens a viewer inside the current viewer on the band the
// operator drew on the wall mirror (the band and its fractions stay the
// mirror's). Borderless, moved by dragging it anywhere inside the main form;
// closing frees it and drops the mirror's band.
// Main thread only.
#include <QDialog>

#include <functional>

#include "console/multi/splitforms/mirror_form.h"

namespace console {

class TButton;

class TCreateViewerInViewerForm : public QDialog {
public:
    struct Links {
        TMirrorFormLinks form;
        // A viewer on the mirror's band inside the current viewer.
        std::function<void()> createViewerInViewer;
    };

    explicit TCreateViewerInViewerForm(Links links, QWidget* parent = nullptr);
    ~TCreateViewerInViewerForm() override;

    // The open form, nullptr when none.
    static TCreateViewerInViewerForm* Current();

    TButton* CreateViewerInViewer_Button_tc() const { return button_; }
    void CreateViewerInViewer_Button_tcClick();

    // Ends the band once, however the form goes (closed, or a modal run ended).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void endBand();

    Links links_;
    TFormDrag drag_;
    TButton* button_ = nullptr;
    bool ended_ = false;
};

}  // namespace console
