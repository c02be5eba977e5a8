#pragma once
// The wall mirror's tool forms joined to it: the split form (one instance),
// the viewer-in-viewer form the mirror opens on a band, and the split-template
// form, whose rows drop onto the mirror. The forms reach the current host
// only through the mirror's commands. Main thread only.
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/splitforms/create_viewer_in_viewer_form.h"
#include "console/multi/splitforms/mirror_form.h"
#include "console/multi/splitforms/viewer_splits_templates_form.h"
#include "console/multi/splitforms/window_spliter_form.h"

namespace console {

class TMirrorForms {
public:
    struct Settings {
        // The language and the main form's bounds; the case-cycling state
        // and the end of the band are the mirror's.
        TMirrorFormLinks form;
        QWidget* mainForm = nullptr;  // the forms' owner
        std::function<void()> hideMainMark;  // the main form's mark panel
        // The console's copy of the template file; none: the current host's
        // copy in that host's system folder.
        std::function<std::filesystem::path()> templateFile;
    };

    // Sets the mirror's form hooks; the mirror must outlive this.
    TMirrorForms(TWindowViewerFace& face, const TMirrorLink& link, Settings settings);
    ~TMirrorForms();
    TMirrorForms(const TMirrorForms&) = delete;
    TMirrorForms& operator=(const TMirrorForms&) = delete;

    TWindowSpliterForm& SplitForm() { return *split_; }
    // The split-template form, opened once and freed on closing; each call
    // brings it to front with the current host's templates read again.
    TViewerSplitsTemplatesForm& ShowTemplates();
    // Another host became current: an open template form shows its templates,
    // so that a row's index always means a template of the host it goes to.
    void CurrentHostChanged();

private:
    TMirrorFormLinks formLinks() const;
    void openViewerInViewer(QPoint screenAt);
    void openSplitForm(int32_t mode, QPoint screenAt, bool modal);

    TWindowViewerFace& face_;
    const TMirrorLink& link_;
    Settings settings_;
    std::unique_ptr<TWindowSpliterForm> split_;
};

}  // namespace console
