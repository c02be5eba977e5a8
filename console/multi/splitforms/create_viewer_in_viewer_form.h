#pragma once
// One button that opens a viewer inside the current viewer on the band the
// operator drew on the wall mirror. Borderless, moved by dragging it anywhere
// inside the main form; closing frees it and drops the mirror's band.
// Main thread only.
#include <QDialog>

#include <cstdint>
#include <functional>

#include "console/multi/splitforms/mirror_form.h"

namespace console {

class TButton;

// The band in its parent viewer: fractions of the parent's width and height.
struct RViewerInViewerBand {
    uint64_t ParentID_u64 = 0;
    double Left_f64 = 0;
    double Top_f64 = 0;
    double Right_f64 = 0;
    double Bottom_f64 = 0;
    bool operator==(const RViewerInViewerBand&) const = default;
};

class TCreateViewerInViewerForm : public QDialog {
public:
    struct Links {
        TMirrorFormLinks form;
        std::function<void(const RViewerInViewerBand& band)> createViewerInViewer;
    };

    TCreateViewerInViewerForm(Links links, RViewerInViewerBand band, QWidget* parent = nullptr);
    ~TCreateViewerInViewerForm() override;

    // The open form, nullptr when none.
    static TCreateViewerInViewerForm* Current();

    TButton* CreateViewerInViewer_Button_tc() const { return button_; }
    const RViewerInViewerBand& Band() const { return band_; }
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
    RViewerInViewerBand band_;
    TFormDrag drag_;
    TButton* button_ = nullptr;
    bool ended_ = false;
};

}  // namespace console
