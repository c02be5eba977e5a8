#pragma once
// The split templates of the current host as a list (one row per template of
// the console's copy of that host's template file, in file order, captioned
// by the template's id); loaded at creation and again on each LoadTemplates;
// a double click, or a row dropped on the wall mirror, lays the selected one
// onto the host's wall. The rows drag through the program's drag starter.
// Borderless, on top, moved by dragging it anywhere; closing frees it.
// Main thread only.
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "console/multi/splitforms/mirror_form.h"

namespace panel {
class TListView;
class TPanel;
}  // namespace panel

namespace console {

class TViewerSplitsTemplatesForm : public QDialog {
public:
    // The template box's object name, by which a drop tells its rows apart.
    static constexpr const char* kBoxName = "ViewerSplitsTemplatesBox_tc";

    struct Links {
        TMirrorFormLinks form;
        // The console's copy of the current host's template file; an empty
        // path (no current host) gives no rows.
        std::function<std::filesystem::path()> templateFile;
        std::function<bool()> hostLoggedIn;  // a current host exists and is logged in
        // Lays the host's template of that index (its place in the host's own file).
        std::function<void(int32_t index)> showTemplate;
    };

    explicit TViewerSplitsTemplatesForm(Links links, QWidget* parent = nullptr);
    ~TViewerSplitsTemplatesForm() override;

    // The open form, nullptr when none.
    static TViewerSplitsTemplatesForm* Current();

    panel::TListView* ViewerSplitsTemplatesBox_tc() const { return box_; }
    void LoadTemplates();
    // The box's double click; also what a template dropped on the mirror does.
    void ViewerSplitsTemplatesBoxDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Links links_;
    TFormDrag drag_;
    panel::TPanel* Panel1 = nullptr;
    panel::TListView* box_ = nullptr;
};

}  // namespace console
