#pragma once
// The list beside the kit's folder tree: the subfolders of the tree's selected
// folder, from the tree's own model, so both change together.
#include <QListView>
#include <QPointer>

namespace panel {

class TNewShellTreeView;

class TNewShellListView : public QListView {
public:
    explicit TNewShellListView(QWidget* parent = nullptr);

    // nullptr unlinks; the list then shows nothing. The tree may go first.
    void SetShellTreeView(TNewShellTreeView* tree);
    TNewShellTreeView* ShellTreeView() const { return tree_; }
    // The selected subfolder's path; empty with none selected or when it is gone.
    QString Path() const;

private:
    void followTree();

    QPointer<TNewShellTreeView> tree_;
};

}  // namespace panel
