// The kit's folder tree and its list over a real scratch folder, with the real
// change-notification thread: what is made or removed on disk shows up, and
// only ever through the main thread.
#include "host/panel/kit/shell_tree_view.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QThread>

#include <atomic>

#include "host/panel/kit/shell_folder_model.h"
#include "host/panel/kit/shell_list_view.h"
#include "testsupport/file_rights.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using panel::ShellFolderModel;
using panel::TNewShellListView;
using panel::TNewShellTreeView;

namespace {

// Counts every change the model announces, and those announced off the main
// thread: a direct connection runs on whichever thread emits.
struct ThreadAudit {
    explicit ThreadAudit(ShellFolderModel& model) {
        const auto note = [this] {
            ++changes;
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, note, Qt::DirectConnection);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, note, Qt::DirectConnection);
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, note, Qt::DirectConnection);
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, note, Qt::DirectConnection);
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, note, Qt::DirectConnection);
    }
    std::atomic<int> changes{0};
    std::atomic<int> offMainThread{0};
};

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        fs::create_directories(root.path() / "a");
        fs::create_directories(root.path() / "c");
    }
    QModelIndex at(const char* relative) { return tree->Folders().indexOfPath(root.path() / relative); }
    // As the operator opens a node: the shown tree reads the folder then.
    void expand(const QModelIndex& node) {
        tree->show();
        tree->expand(node);
        ASSERT_TRUE(testsupport::waitDelivering([&] { return !tree->Folders().canFetchMore(node); }, 2s));
    }
    bool shows(const char* relative) { return at(relative).isValid(); }

    testsupport::ScratchDir root;
    std::unique_ptr<TNewShellTreeView> tree = std::make_unique<TNewShellTreeView>(nullptr, std::vector{root.path()});
};

TEST_F(FolderTree, SubfolderMadeOrRemovedShowsOrGoesWithinTwoSecondsOnTheMainThread) {
    ThreadAudit audit(tree->Folders());
    TNewShellListView list;
    list.SetShellTreeView(tree.get());
    expand(tree->Folders().index(0, 0));
    ASSERT_TRUE(tree->SelectPath(root.path()));
    ASSERT_EQ(list.model()->rowCount(list.rootIndex()), 2);
    ASSERT_FALSE(tree->Folders().hasChildren(at("a")));

    fs::create_directories(root.path() / "b");
    EXPECT_TRUE(testsupport::waitDelivering([&] { return shows("b"); }, 2s));
    EXPECT_EQ(list.model()->rowCount(list.rootIndex()), 3);
    EXPECT_EQ(at("b").row(), 1) << "kept in name order";

    // A folder shown but never expanded gets its box when a subfolder appears.
    fs::create_directories(root.path() / "a" / "inner");
    EXPECT_TRUE(testsupport::waitDelivering([&] { return tree->Folders().hasChildren(at("a")); }, 2s));

    fs::remove_all(root.path() / "c");
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !shows("c"); }, 2s));
    EXPECT_EQ(list.model()->rowCount(list.rootIndex()), 2);

    EXPECT_GE(audit.changes.load(), 3);
    EXPECT_EQ(audit.offMainThread.load(), 0);
}

TEST_F(FolderTree, UnreadableFolderShowsNoChildrenAndNoBox) {
    testsupport::ObeyFileModes modes;
    ASSERT_TRUE(modes.holds());
    fs::create_directories(root.path() / "closed" / "inner");
    ASSERT_EQ(::chmod((root.path() / "closed").c_str(), 0), 0);
    tree = std::make_unique<TNewShellTreeView>(nullptr, std::vector{root.path()});
    expand(tree->Folders().index(0, 0));

    const QModelIndex closed = at("closed");
    ASSERT_TRUE(closed.isValid());
    EXPECT_FALSE(tree->Folders().hasChildren(closed));
    expand(closed);
    EXPECT_EQ(tree->Folders().rowCount(closed), 0);
    EXPECT_FALSE(tree->Folders().canFetchMore(closed));
    EXPECT_EQ(tree->Folders().PathName(closed).toStdString(), (root.path() / "closed").string());
    ::chmod((root.path() / "closed").c_str(), 0755);
}

TEST_F(FolderTree, PathIsTheSelectedFolderAndEmptyOnceItIsGoneInTreeAndList) {
    int changes = 0;
    tree->OnChange = [&](TNewShellTreeView&) { ++changes; };
    expand(tree->Folders().index(0, 0));
    changes = 0;  // a shown view may make its first node current
    ASSERT_TRUE(tree->SelectPath(root.path() / "a"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree->Path().toStdString(), (root.path() / "a").string());
    EXPECT_FALSE(tree->SelectPath(root.path() / "nowhere"));
    fs::remove_all(root.path() / "a");
    EXPECT_EQ(tree->Path().toStdString(), "") << "before the tree hears of it";

    TNewShellListView list;
    list.SetShellTreeView(tree.get());
    ASSERT_TRUE(tree->SelectPath(root.path()));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !shows("a"); }, 2s));
    list.setCurrentIndex(list.model()->index(0, 0, list.rootIndex()));
    EXPECT_EQ(list.Path().toStdString(), (root.path() / "c").string());

    fs::remove_all(root.path() / "c");
    EXPECT_EQ(list.Path().toStdString(), "") << "before the list hears of it";
    tree.reset();
    EXPECT_EQ(list.Path().toStdString(), "") << "the tree went first";
}

}  // namespace
