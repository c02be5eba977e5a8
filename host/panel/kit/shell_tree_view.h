#pragma once
// The kit's folder tree: folders only, under a few roots (home and / unless
// given), each node listing its subfolders when first expanded and following
// what is made or removed on disk. Always read-only: a folder is never renamed
// from here. A linked TNewShellListView shows the selected folder's subfolders
// from the same model.
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/base/folder_reader.h"

namespace panel {

class ShellFolderModel;

class TNewShellTreeView : public QTreeView {
public:
    explicit TNewShellTreeView(QWidget* parent = nullptr,
                               std::vector<std::filesystem::path> roots = dirtree::defaultRoots());
    ~TNewShellTreeView() override;

    ShellFolderModel& Folders() { return *folders_; }
    // The selected folder's path; empty with none selected or when it is gone.
    QString Path() const;
    // Selects the folder when it is in the tree as far as it is expanded.
    bool SelectPath(const std::filesystem::path& folder);

    // The selection moved to another folder.
    std::function<void(TNewShellTreeView&)> OnChange;

private:
    ShellFolderModel* folders_;  // owned as a child
};

}  // namespace panel
