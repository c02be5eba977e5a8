/*
 * Stacks a folder tree, a title strip with a close button and the depot page in one widget, and
 * keeps the page's source list on the folder picked in the tree. Open sets both titles, has the
 * depot page show the kind and only then becomes visible; while the widget is hidden, tree changes
 * are ignored, since the next Open reads the tree again. Closing only hides the widget, so the
 * depot page lives on and copies already queued carry on.
 */
#include "host/pages/depot_browser.h"

#include <algorithm>

#include "host/core/depot/material_depot_manager.h"
#include "host/panel/kit/file_name_text.h"
#include "host/panel/kit/language_text.h"

namespace fs = std::filesystem;

namespace pages {
namespace {
constexpr int32_t kDepotTitle = 1734;
constexpr int32_t kPageCloseCaption = 4;
constexpr int32_t kDeleteCaption = 12;
// Per kind: the page title and the depot's title.
struct KindTitles {
    int32_t page;
    int32_t depot;
};
constexpr KindTitles kKindTitles[] = {{1773, 1774}, {1775, 1776}, {1777, 1778}};
constexpr int kTitleHeight = 30;
}  // namespace

TMaterialDepotBrowser::TMaterialDepotBrowser(TMaterialDepotManager& depot, const TLanguageManager* language,
                                             QWidget* parent, std::vector<fs::path> roots)
    : QWidget(parent),
      depot_(depot),
      language_(language),
      tree_(this, std::move(roots)),
      title_(this),
      close_(this),
      page_(depot, language, this) {
    setObjectName(QStringLiteral("MaterialDepot_Panel_tc"));
    setAutoFillBackground(true);
    tree_.setObjectName(QStringLiteral("ShellTreeView_tm"));
    tree_.OnChange = [this](panel::TNewShellTreeView&) { folderChanged(); };
    title_.setText(text(kDepotTitle));
    close_.setText(text(kPageCloseCaption));
    close_.setObjectName(QStringLiteral("MaterialDepot_Close_Button_tc"));
    page_.MaterialDepot_Delete_Button_tc().setText(text(kDeleteCaption));
    connect(&close_, &QPushButton::clicked, this, [this] { MaterialDepot_Close_Button_tcClick(); });
    hide();
}

QString TMaterialDepotBrowser::text(int32_t number) const { return panel::languageText(language_, number); }

void TMaterialDepotBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    // The tree gets a third of what the title strip leaves: at a height of 630 it is 200 high, the
    // strip runs from 200 to 230 and the page has the other 400. The lower bound of 0 covers a
    // widget shorter than the strip.
    const int treeHeight = std::max(0, (height() - kTitleHeight) / 3);
    tree_.setGeometry(0, 0, w, treeHeight);
    title_.setGeometry(4, treeHeight, w - 100, kTitleHeight);
    close_.setGeometry(w - 90, treeHeight + 2, 86, kTitleHeight - 4);
    page_.setGeometry(0, treeHeight + kTitleHeight, w, height() - treeHeight - kTitleHeight);
}

fs::path TMaterialDepotBrowser::sourceFolder() const {
    const QString chosen = tree_.Path();
    if (chosen.isEmpty()) return {};
    const fs::path folder = panel::fileNameOf(chosen);
    if (depot_.IsDepotPath(folder)) return {};
    return folder;
}

void TMaterialDepotBrowser::folderChanged() {
    if (!isVisible()) return;
    page_.RefreshSources(sourceFolder());
}

void TMaterialDepotBrowser::Open(EDepotPageKind kind) {
    // The clamp keeps the index inside the three entries; kind 2 takes page title 1777 and depot
    // title 1778.
    const KindTitles titles = kKindTitles[std::clamp<int>(kind, kDepotVideo, kDepotOffice)];
    title_.setText(text(titles.depot));
    if (OnPageTitle) OnPageTitle(text(titles.page));
    page_.ShowKind(kind, sourceFolder());
    show();
    raise();
}

void TMaterialDepotBrowser::MaterialDepot_Close_Button_tcClick() {
    // A second call while hidden stops here, so OnClosed is not called again for the same closing.
    if (!isVisible()) return;
    title_.setText(text(kDepotTitle));
    if (OnPageTitle) OnPageTitle(QString());
    hide();
    if (OnClosed) OnClosed();
}

}  // namespace pages
