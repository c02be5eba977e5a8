#include "host/panel/kit/shell_list_view.h"

#include <QItemSelectionModel>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/shell_folder_model.h"
#include "host/panel/kit/shell_tree_view.h"

namespace panel {

TNewShellListView::TNewShellListView(QWidget* parent) : QListView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetDisplayDragImage(this);
}

void TNewShellListView::SetShellTreeView(TNewShellTreeView* tree) {
    if (tree_) disconnect(tree_->selectionModel(), nullptr, this, nullptr);
    tree_ = tree;
    if (!tree) {
        setModel(nullptr);
        return;
    }
    setModel(&tree->Folders());
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { followTree(); });
    followTree();
}

void TNewShellListView::followTree() {
    if (!tree_) return;
    const QModelIndex folder = tree_->currentIndex();
    // The tree may not have expanded it yet: the list reads it now.
    if (folder.isValid() && model()->canFetchMore(folder)) model()->fetchMore(folder);
    setRootIndex(folder.isValid() ? folder : QModelIndex{});
}

QString TNewShellListView::Path() const {
    return tree_ ? tree_->Folders().PathName(currentIndex()) : QString();
}

}  // namespace panel

