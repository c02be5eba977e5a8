#include "host/panel/kit/shell_folder_model.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileIconProvider>
#include <QIcon>
#include <QThread>

#include <algorithm>

#include "common/base/window_messages.h"
#include "host/panel/kit/file_name_text.h"
#include "host/panel/kit/shell_change_notify.h"
#include "platform/log.h"

namespace panel {

namespace fs = std::filesystem;

namespace {
const platform::Log gLog("foldertree");

QString toQString(const fs::path& path) { return fileNameText(path); }

const QIcon& folderIcon(bool root) {
    static const QIcon rootIcon = QFileIconProvider().icon(QFileIconProvider::Drive);
    static const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
    return root ? rootIcon : folder;
}
}  // namespace

struct ShellFolderModel::Node {
    fs::path path;
    QString name;
    Node* parent = nullptr;
    bool loaded = false;           // expanded once: children holds what was read
    bool mayHaveChildren = false;  // before loading: the folder has a subfolder
    std::vector<std::unique_ptr<Node>> children;
};

ShellFolderModel::ShellFolderModel(std::vector<fs::path> roots, QObject* parent)
    : QAbstractItemModel(parent), watch_(std::make_shared<ShellChangeShared>()) {
    for (auto& root : roots) {
        auto node = std::make_unique<Node>();
        node->name = QString::fromStdString(dirtree::folderDisplayName(root));
        node->mayHaveChildren = dirtree::hasSubfolder(root);
        node->path = std::move(root);
        roots_.push_back(std::move(node));
    }
    watch_->target = this;
    publishFolders();
    bool started = false;
    auto* thread = new TThread_ShellChangeNotify(watch_, started);
    if (!started) {
        TThread::DiscardUnstarted(thread);
        gLog.warn("no change-notification thread: the folder tree changes only when expanded");
    }
}

ShellFolderModel::~ShellFolderModel() { watch_->detach(); }

ShellFolderModel::Node* ShellFolderModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex ShellFolderModel::indexOfNode(const Node* node) const {
    if (!node) return {};
    const auto& siblings = node->parent ? node->parent->children : roots_;
    const auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; });
    if (found == siblings.end()) return {};
    return createIndex(static_cast<int>(found - siblings.begin()), 0, const_cast<Node*>(node));
}

QModelIndex ShellFolderModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* up = nodeOf(parent);
    const auto& nodes = up ? up->children : roots_;
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= nodes.size()) return {};
    return createIndex(row, 0, nodes[static_cast<size_t>(row)].get());
}

QModelIndex ShellFolderModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    return node ? indexOfNode(node->parent) : QModelIndex{};
}

int ShellFolderModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const Node* node = nodeOf(parent);
    return static_cast<int>(node ? node->children.size() : roots_.size());
}

int ShellFolderModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ShellFolderModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (!node) return {};
    switch (role) {
        case Qt::DisplayRole: return node->name;
        case Qt::ToolTipRole:
        case kPathRole: return toQString(node->path);
        case Qt::DecorationRole: return folderIcon(node->parent == nullptr);
        default: return {};
    }
}

Qt::ItemFlags ShellFolderModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ShellFolderModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (!node) return !roots_.empty();
    return node->loaded ? !node->children.empty() : node->mayHaveChildren;
}

bool ShellFolderModel::canFetchMore(const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    return node && !node->loaded;
}

void ShellFolderModel::fetchMore(const QModelIndex& parent) {
    Node* node = nodeOf(parent);
    if (!node || node->loaded) return;
    if (QThread::currentThread() != thread()) {
        gLog.error("folder tree expanded off its thread: ignored");
        return;
    }
    load(*node);
    publishFolders();
}

void ShellFolderModel::load(Node& node) {
    node.loaded = true;
    // Unreadable or gone: a folder without children, as the tree server shows it.
    for (auto& folder : dirtree::readSubfolders(node.path).value_or(std::vector<fs::path>{}))
        insertChild(node, node.children.size(), std::move(folder));
}

void ShellFolderModel::insertChild(Node& parent, size_t row, fs::path folder) {
    auto child = std::make_unique<Node>();
    child->name = QString::fromStdString(dirtree::folderDisplayName(folder));
    child->mayHaveChildren = dirtree::hasSubfolder(folder);
    child->path = std::move(folder);
    child->parent = &parent;
    const int at = static_cast<int>(row);
    beginInsertRows(indexOfNode(&parent), at, at);
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(row), std::move(child));
    endInsertRows();
}

QString ShellFolderModel::PathName(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node && dirtree::isFolder(node->path) ? toQString(node->path) : QString();
}

QModelIndex ShellFolderModel::indexOfPath(const fs::path& folder) const {
    const std::vector<std::unique_ptr<Node>>* nodes = &roots_;
    const Node* found = nullptr;
    // Descend by the longest prefix: roots may nest (home lies under /).
    while (nodes) {
        const Node* next = nullptr;
        for (const auto& node : *nodes) {
            const auto [end, rest] = std::mismatch(node->path.begin(), node->path.end(), folder.begin(), folder.end());
            if (end == node->path.end() && (!next || node->path.string().size() > next->path.string().size()))
                next = node.get();
        }
        if (!next) break;
        found = next;
        if (found->path == folder) return indexOfNode(found);
        nodes = &found->children;
    }
    return {};
}

void ShellFolderModel::Refresh() {
    if (QThread::currentThread() != thread()) {
        gLog.error("folder tree refreshed off its thread: ignored");
        return;
    }
    for (auto& root : roots_) refreshNode(*root);
    publishFolders();
}

void ShellFolderModel::refreshNode(Node& node) {
    if (!node.loaded) {
        const bool now = dirtree::hasSubfolder(node.path);
        if (now != node.mayHaveChildren) {
            // A tree view keeps each row's box from its last layout: only a
            // layout change makes it ask again.
            emit layoutAboutToBeChanged();
            node.mayHaveChildren = now;
            emit layoutChanged();
        }
        return;
    }
    const auto folders = dirtree::readSubfolders(node.path).value_or(std::vector<fs::path>{});
    // Both lists are sorted by path: one merge pass finds what went and what came.
    size_t row = 0;
    for (const auto& folder : folders) {
        while (row < node.children.size() && node.children[row]->path < folder) {
            const QModelIndex parent = indexOfNode(&node);
            const int at = static_cast<int>(row);
            beginRemoveRows(parent, at, at);
            node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(row));
            endRemoveRows();
        }
        if (row < node.children.size() && node.children[row]->path == folder) {
            refreshNode(*node.children[row]);
        } else {
            insertChild(node, row, folder);
        }
        ++row;
    }
    if (row < node.children.size()) {
        beginRemoveRows(indexOfNode(&node), static_cast<int>(row), static_cast<int>(node.children.size() - 1));
        node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(row), node.children.end());
        endRemoveRows();
    }
}

void ShellFolderModel::publishFolders() {
    std::vector<fs::path> folders;
    auto collect = [&](auto& self, const std::vector<std::unique_ptr<Node>>& nodes) -> void {
        for (const auto& node : nodes) {
            folders.push_back(node->path);
            self(self, node->children);
        }
    };
    collect(collect, roots_);
    watch_->setFolders(std::move(folders));
}

bool ShellFolderModel::event(QEvent* event) {
    if (event->type() != static_cast<QEvent::Type>(kMsgFolderChanged)) return QAbstractItemModel::event(event);
    watch_->changeHandled();
    Refresh();
    return true;
}

}  // namespace panel
