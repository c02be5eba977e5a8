#pragma once
// The host PC's folder tree as a console browses it: a few roots, each node's
// subfolders read from the file system when the node is first expanded. Plain
// data, touched by request threads under its owner's lock (never a widget).
// Nodes are numbered in tree order over the nodes present, 0 being the first root.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/folder_reader.h"

namespace dirtree {

// Icons the console may draw; this platform has no system icon list.
constexpr int32_t kRootImageIndex = 0;
constexpr int32_t kFolderImageIndex = 1;

struct RDirTreeNodeInfo {
    bool HasChildren_b8 = false;  // has, or may have, subfolders
    bool Expanded_b8 = false;
    uint8_t Level_u8 = 0;         // 0 for a root
    int32_t Count_n32 = 0;        // child nodes present now
    int32_t ImageIndex_n32 = kFolderImageIndex;
    std::u16string Name_s16;
    std::u16string Path_s16;      // empty when the folder no longer exists
};

class DirTreeModel {
public:
    explicit DirTreeModel(std::vector<std::filesystem::path> roots);
    ~DirTreeModel();

    int32_t nodeCount() const;
    // Negative: every node present, in node order. Otherwise the node is
    // expanded first and its children are reported; past the end: nothing.
    std::vector<RDirTreeNodeInfo> collect(int32_t index);

private:
    struct Node;
    Node* at(int32_t index) const;
    static void expand(Node& node);
    static RDirTreeNodeInfo describe(const Node& node);

    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace dirtree
