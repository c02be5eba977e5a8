#include "host/panel/kit/shell_tree_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/shell_folder_model.h"

namespace panel {

TNewShellTreeView::TNewShellTreeView(QWidget* parent, std::vector<std::filesystem::path> roots)
    : QTreeView(parent), folders_(new ShellFolderModel(std::move(roots), this)) {
    setModel(folders_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnChange) OnChange(*this);
    });
    SetDisplayDragImage(this);
}

TNewShellTreeView::~TNewShellTreeView() = default;

QString TNewShellTreeView::Path() const { return folders_->PathName(currentIndex()); }

bool TNewShellTreeView::SelectPath(const std::filesystem::path& folder) {
    const QModelIndex at = folders_->indexOfPath(folder);
    if (!at.isValid()) return false;
    setCurrentIndex(at);
    return true;
}

}  // namespace panel
