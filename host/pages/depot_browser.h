#pragma once
// The material depot page as the panel shows it over a source page: the kit's
// folder tree above picks the folder whose files the source list shows, the
// depot page below copies them in; a title and a close button. The add button
// of the video, picture and office pages opens it, its close button ends it.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/base/folder_reader.h"
#include "host/pages/depot_page.h"
#include "host/panel/kit/shell_tree_view.h"

class TLanguageManager;
class TMaterialDepotManager;

namespace pages {

class TMaterialDepotBrowser : public QWidget {
public:
    TMaterialDepotBrowser(TMaterialDepotManager& depot, const TLanguageManager* language, QWidget* parent = nullptr,
                          std::vector<std::filesystem::path> roots = dirtree::defaultRoots());

    // The kind's titles and lists, the source list from the tree's folder; shown.
    void Open(EDepotPageKind kind);
    void MaterialDepot_Close_Button_tcClick();

    // The panel's page title: the kind's text while open, empty again on close.
    std::function<void(const QString& title)> OnPageTitle;
    std::function<void()> OnClosed;

    panel::TNewShellTreeView& ShellTreeView_tm() { return tree_; }
    TMaterialDepotPage& Page() { return page_; }
    QLabel& MaterialDepot_Title_Label_tc() { return title_; }
    QPushButton& MaterialDepot_Close_Button_tc() { return close_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tree's folder; empty when none is chosen or it is one of the depot's
    // own (its files are already in).
    std::filesystem::path sourceFolder() const;
    void folderChanged();
    QString text(int32_t number) const;

    TMaterialDepotManager& depot_;
    const TLanguageManager* language_;
    panel::TNewShellTreeView tree_;
    QLabel title_;
    QPushButton close_;
    TMaterialDepotPage page_;
};

}  // namespace pages
