#include "host/core/depot/dir_tree_model.h"

#include <algorithm>
#include <functional>

#include "common/base/folder_reader.h"
#include "platform/text.h"

namespace dirtree {

namespace fs = std::filesystem;

struct DirTreeModel::Node {
    fs::path path;
    std::string name;
    uint8_t level = 0;
    bool expanded = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {
// Pre-order walk; stops when visit returns false.
template <class NodeT, class Visit>
bool walk(const std::vector<std::unique_ptr<NodeT>>& nodes, Visit&& visit) {
    for (const auto& node : nodes)
        if (!visit(*node) || !walk(node->children, visit)) return false;
    return true;
}
}  // namespace

DirTreeModel::DirTreeModel(std::vector<fs::path> roots) {
    for (auto& root : roots) {
        auto node = std::make_unique<Node>();
        node->name = folderDisplayName(root);
        node->path = std::move(root);
        roots_.push_back(std::move(node));
    }
}

DirTreeModel::~DirTreeModel() = default;

int32_t DirTreeModel::nodeCount() const {
    int32_t count = 0;
    walk(roots_, [&](const Node&) { return ++count, true; });
    return count;
}

DirTreeModel::Node* DirTreeModel::at(int32_t index) const {
    Node* found = nullptr;
    int32_t position = 0;
    walk(roots_, [&](Node& node) {
        if (position++ != index) return true;
        found = &node;
        return false;
    });
    return found;
}

void DirTreeModel::expand(Node& node) {
    if (node.expanded) return;
    node.expanded = true;
    auto folders = readSubfolders(node.path).value_or(std::vector<fs::path>{});
    for (auto& folder : folders) {
        auto child = std::make_unique<Node>();
        child->name = folder.filename().string();
        child->path = std::move(folder);
        child->level = static_cast<uint8_t>(std::min(node.level + 1, 255));
        node.children.push_back(std::move(child));
    }
}

RDirTreeNodeInfo DirTreeModel::describe(const Node& node) {
    RDirTreeNodeInfo info;
    const bool exists = isFolder(node.path);
    info.HasChildren_b8 = node.expanded ? !node.children.empty() : exists && hasSubfolder(node.path);
    info.Expanded_b8 = node.expanded;
    info.Level_u8 = node.level;
    info.Count_n32 = static_cast<int32_t>(node.children.size());
    info.ImageIndex_n32 = node.level == 0 ? kRootImageIndex : kFolderImageIndex;
    info.Name_s16 = platform::toUtf16(node.name);
    if (exists) info.Path_s16 = platform::toUtf16(node.path.string());
    return info;
}

std::vector<RDirTreeNodeInfo> DirTreeModel::collect(int32_t index) {
    std::vector<RDirTreeNodeInfo> infos;
    if (index < 0) {
        walk(roots_, [&](const Node& node) { return infos.push_back(describe(node)), true; });
        return infos;
    }
    Node* node = at(index);
    if (!node) return infos;
    expand(*node);
    for (const auto& child : node->children) infos.push_back(describe(*child));
    return infos;
}

}  // namespace dirtree
