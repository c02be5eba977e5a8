/*
 * Shows a host's split templates as rows and passes the chosen row's index on through the links.
 * The constructor builds the panel and list, fills the list with LoadTemplates and records the
 * form as the current one, which Current() returns until the destructor clears it. A double click
 * goes through the login check, the case-cycling guard and a range check before showTemplate is
 * called. Showing centres the form on the main form, and presses and moves feed the drag helper.
 */
#include "console/multi/splitforms/viewer_splits_templates_form.h"

#include <QMouseEvent>
#include <QPalette>

#include <exception>

#include "host/panel/kit/list_view.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/tcolor.h"
#include "host/viewers/splits/split_templates.h"
#include "platform/log.h"

namespace console {

namespace {
constexpr int kDesignWidth = 620;
constexpr int kDesignHeight = 700;
constexpr int kMargin = 16;
// Wider than the panel, so that the box's vertical scroll bar stays under the panel's edge.
constexpr int kBoxOverhang = 20;
constexpr int32_t kFormColor = 15657701;

platform::Log gLog{"split-templates"};
TViewerSplitsTemplatesForm* gCurrent = nullptr;
}  // namespace

TViewerSplitsTemplatesForm::TViewerSplitsTemplatesForm(Links links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), links_(std::move(links)) {
    // Qt deletes the form once it is closed, so it has to be created with new and not used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(220 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel::qColorFromTColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(kDesignWidth, kDesignHeight);

    Panel1 = new panel::TPanel(this);
    Panel1->SetColor(kFormColor);
    Panel1->setGeometry(kMargin, kMargin, kDesignWidth - 2 * kMargin, kDesignHeight - 2 * kMargin);
    Panel1->show();
    box_ = new panel::TListView(Panel1);
    box_->setObjectName(kBoxName);
    box_->AddColumn(QString(), Panel1->width());
    box_->setGeometry(0, 0, Panel1->width() + kBoxOverhang, Panel1->height());
    box_->SetColor(kFormColor);
    box_->OnDblClick = [this](panel::TListView&) { ViewerSplitsTemplatesBoxDblClick(); };
    box_->show();
    LoadTemplates();
    gCurrent = this;
}

TViewerSplitsTemplatesForm::~TViewerSplitsTemplatesForm() {
    // A form created later may already have taken the place, and its pointer must survive the end
    // of this one.
    if (gCurrent == this) gCurrent = nullptr;
}

TViewerSplitsTemplatesForm* TViewerSplitsTemplatesForm::Current() { return gCurrent; }

void TViewerSplitsTemplatesForm::LoadTemplates() {
    // Cleared before the path is looked at, so an empty path leaves an empty list and not the
    // previous host's rows.
    box_->Clear();
    const std::filesystem::path file = links_.templateFile ? links_.templateFile() : std::filesystem::path();
    if (file.empty()) return;
    // A missing or damaged file gives fewer rows (none at worst); the row's place is the host's index.
    for (const auto& t : viewers::LoadTemplates(file)) box_->AddItem(QString::number(t.TemplateID_u32));
}

void TViewerSplitsTemplatesForm::ViewerSplitsTemplatesBoxDblClick() {
    try {
        // Asked before the cycling guard, so without a logged-in host the double click does
        // nothing and shows no box.
        if (!links_.hostLoggedIn || !links_.hostLoggedIn()) return;
        if (refusedWhileCycling(links_.form, *this)) return;
        const int row = box_->ItemIndex();
        // The index is negative when no row is selected.
        if (row < 0 || row >= box_->Count()) return;
        if (links_.showTemplate) links_.showTemplate(row);
    } catch (const std::exception& e) {
        gLog.warnEvery(std::chrono::seconds(30), "template failed: %s", e.what());
    }
}

void TViewerSplitsTemplatesForm::showEvent(QShowEvent* event) {
    if (links_.form.mainFormBounds) {
        // frameGeometry() already has the size, so moving its centre gives the new top left
        // corner.
        QRect r = frameGeometry();
        r.moveCenter(links_.form.mainFormBounds().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
}

void TViewerSplitsTemplatesForm::mousePressEvent(QMouseEvent* event) {
    drag_.press(event->globalPosition().toPoint());
}

void TViewerSplitsTemplatesForm::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(*this, event->globalPosition().toPoint(), event->buttons(), links_.form);
}

}  // namespace console
