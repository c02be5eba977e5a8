#pragma once
// The folders of this PC as the kit's folder tree and its list show them: a
// few roots, each node's subfolders read when it is first expanded, and every
// folder shown read again when the change-notification thread posts that it
// may have changed. Lives and changes on the main thread only; the thread
// never touches it.
#include <QAbstractItemModel>
#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/base/folder_reader.h"

namespace panel {

struct ShellChangeShared;

class ShellFolderModel : public QAbstractItemModel {
public:
    // The folder's file-system path, as a QString.
    static constexpr int kPathRole = Qt::UserRole + 1;

    explicit ShellFolderModel(std::vector<std::filesystem::path> roots = dirtree::defaultRoots(),
                              QObject* parent = nullptr);
    ~ShellFolderModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Before its first expansion a node has children when its folder has a subfolder.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The node's folder; empty for no node or a folder gone since.
    QString PathName(const QModelIndex& index) const;
    // The node of a folder present in the model (expanded as far as it is); invalid when none.
    QModelIndex indexOfPath(const std::filesystem::path& folder) const;
    // Reads every expanded folder again and shows what was made or removed.
    void Refresh();

protected:
    bool event(QEvent* event) override;

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(const Node* node) const;
    void load(Node& node);
    void refreshNode(Node& node);
    void insertChild(Node& parent, size_t row, std::filesystem::path folder);
    void publishFolders();

    std::vector<std::unique_ptr<Node>> roots_;
    std::shared_ptr<ShellChangeShared> watch_;
};

}  // namespace panel
