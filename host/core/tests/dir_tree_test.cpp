// The directory-tree server over a real TCP pair and a scratch folder tree:
// the DirTreeInfo messages as a console reads them.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/depot/local_dir_tree_server.h"
#include "host/core/tests/depot_rig.h"

using namespace depotrig;

namespace {

struct Entry {
    bool hasChildren;
    bool expanded;
    int level;
    int32_t count;
    std::string name;
    std::string path;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.name << " level " << e.level << " children " << e.count << (e.hasChildren ? " +" : "")
               << (e.expanded ? " open" : "") << " '" << e.path << "'}";
}

struct Reply {
    int32_t index;
    std::vector<Entry> entries;
    size_t size;
};

std::optional<Reply> readReply(testsupport::PlainStream& client) {
    const auto head = client.readExactly(kMessageHeadSize, 5s);
    if (!head) return std::nullopt;
    const auto parsed = RMessageHead_Head::read(*head);
    if (!parsed || parsed->MainType_e8 != kMainQuery || parsed->SubType_e16 != 209 || parsed->ACK_b8 != 1 ||
        parsed->Sender_e16 != kComponentHostDevice || parsed->Recevier_e16 != kComponentDirectoryTreeClient ||
        parsed->Session_u16 != 0 || parsed->Head_r.Size_u32 < 48)
        return std::nullopt;
    const auto body = client.readExactly(parsed->Head_r.Size_u32 - kMessageHeadSize, 5s);
    if (!body) return std::nullopt;
    common::ByteReader r(*body);
    r.skip(16);
    Reply reply{r.i32(), {}, parsed->Head_r.Size_u32};
    const int32_t count = r.i32();
    for (int32_t i = 0; i < count && !r.failed(); ++i) {
        Entry e{};
        e.hasChildren = r.u8() != 0;
        e.expanded = r.u8() != 0;
        e.level = r.u8();
        r.u8();
        e.count = r.i32();
        r.i32();
        e.name = platform::toUtf8(readCountedString(r).value_or(u"?"));
        e.path = platform::toUtf8(readCountedString(r).value_or(u"?"));
        reply.entries.push_back(std::move(e));
    }
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return reply;
}

class DirTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"a/a1", "a/a2/a2x", "b"}) fs::create_directories(root.path() / folder);
        writeFile(root.path() / "a" / "file.txt", {1});  // files are never nodes
        ASSERT_TRUE(pair.connector());
    }

    Reply ask(int32_t index) {
        server->Do_SendDirTreeInfo(*pair.connector(), index);
        auto reply = readReply(pair.client);
        EXPECT_TRUE(reply);
        return reply.value_or(Reply{});
    }
    std::string at(const char* relative) { return (root.path() / relative).string(); }

    testsupport::ScratchDir root;
    ConnectorPair pair;
    std::unique_ptr<TLocalDirTreeServer> server =
        std::make_unique<TLocalDirTreeServer>(TLocalDirTreeServer::Settings{{root.path()}});
};

TEST_F(DirTree, ExpandsOneLevelPerRequestAndReportsTheWholeTree) {
    const std::string rootName = root.path().filename().string();
    auto whole = ask(-1);
    EXPECT_EQ(whole.index, -1);
    EXPECT_EQ(whole.entries, (std::vector<Entry>{{true, false, 0, 0, rootName, root.path().string()}}));

    auto children = ask(0);
    EXPECT_EQ(children.index, 0);
    EXPECT_EQ(children.entries, (std::vector<Entry>{{true, false, 1, 0, "a", at("a")}, {false, false, 1, 0, "b", at("b")}}));

    children = ask(1);  // a
    EXPECT_EQ(children.entries,
              (std::vector<Entry>{{false, false, 2, 0, "a1", at("a/a1")}, {true, false, 2, 0, "a2", at("a/a2")}}));

    whole = ask(-1);
    EXPECT_EQ(whole.entries, (std::vector<Entry>{{true, true, 0, 2, rootName, root.path().string()},
                                                 {true, true, 1, 2, "a", at("a")},
                                                 {false, false, 2, 0, "a1", at("a/a1")},
                                                 {true, false, 2, 0, "a2", at("a/a2")},
                                                 {false, false, 1, 0, "b", at("b")}}));
}

TEST_F(DirTree, NodeWithoutSubfoldersOrPastTheEndGetsAnEmptyMessage) {
    ask(0);
    for (const int32_t index : {2 /* b */, 3, 1000}) {
        const auto reply = ask(index);
        EXPECT_EQ(reply.index, index);
        EXPECT_TRUE(reply.entries.empty());
        EXPECT_EQ(reply.size, 48u);
    }
}

TEST_F(DirTree, VanishedFolderIsReportedWithoutAPath) {
    ask(0);
    fs::remove_all(root.path() / "b");
    const auto reply = ask(-1);
    ASSERT_EQ(reply.entries.size(), 3u);
    EXPECT_EQ(reply.entries[2].name, "b");
    EXPECT_EQ(reply.entries[2].path, "");
    EXPECT_FALSE(reply.entries[2].hasChildren);
}

TEST_F(DirTree, ConcurrentRequestsEachGetAWholeMessage) {
    ask(0);
    for (int i = 0; i < 8; ++i) server->Do_SendDirTreeInfo(*pair.connector(), i % 2 == 0 ? -1 : 1);
    for (int i = 0; i < 8; ++i) {
        const auto reply = readReply(pair.client);
        ASSERT_TRUE(reply) << "reply " << i;
        EXPECT_TRUE(reply->index == -1 || reply->index == 1);
    }
}

}  // namespace
