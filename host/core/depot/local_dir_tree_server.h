#pragma once
// Describes the host PC's folder tree to a console that browses it, one level
// at a time: on request it expands a node and sends the node's children (or,
// for a negative index, every node present) as one DirTreeInfo message over an
// accepted connection, from a thread of its own. One instance per process.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base/tthread.h"
#include "host/core/depot/dir_tree_model.h"
#include "host/core/start/worker_roster.h"

class TConnector_TCP;

constexpr uint16_t kSubTypeDirTreeInfo = 209;

// The message: head (MainType 1, SubType 209, 30002 to 30003, session 0,
// ACK 1), 16 zero bytes, the index asked at 40, the entry count at 44, then
// per node its flags, count, image index and two counted strings.
std::vector<uint8_t> encodeDirTreeInfo(int32_t index, const std::vector<dirtree::RDirTreeNodeInfo>& nodes);

class TLocalDirTreeServer {
public:
    struct Settings {
        std::vector<std::filesystem::path> roots = dirtree::defaultRoots();
    };
    explicit TLocalDirTreeServer(Settings settings);
    TLocalDirTreeServer() : TLocalDirTreeServer(Settings{}) {}
    // Stops the senders (closing their connections); the server must outlive it.
    ~TLocalDirTreeServer();
    TLocalDirTreeServer(const TLocalDirTreeServer&) = delete;
    TLocalDirTreeServer& operator=(const TLocalDirTreeServer&) = delete;

    // Starts a sender for the node and returns at once.
    void Do_SendDirTreeInfo(TConnector_TCP& Connector_ti, int32_t Index_n32i);
    std::vector<dirtree::RDirTreeNodeInfo> CollectNodeInfo(int32_t Index_n32i);

    // Shared with the senders, which may outlive a request by their delay.
    struct Tree {
        explicit Tree(std::vector<std::filesystem::path> roots) : model(std::move(roots)) {}
        std::mutex CS_tm;  // guards model: requests expand and read it at once
        dirtree::DirTreeModel model;
    };

private:
    std::shared_ptr<Tree> tree_;
    std::shared_ptr<WorkerRoster> roster_;
};

class TThread_SendLocalDirTreeInfo : public TThread {
public:
    // Started through startWorker with the connection.
    TThread_SendLocalDirTreeInfo(std::shared_ptr<WorkerRoster> roster,
                                 std::shared_ptr<TLocalDirTreeServer::Tree> tree, TConnector_TCP& Connector_ti,
                                 int32_t Index_n32i, bool& started);

protected:
    void Execute() override;

private:
    std::shared_ptr<WorkerRoster> roster_;
    std::shared_ptr<TLocalDirTreeServer::Tree> tree_;
    TConnector_TCP& Connector_tm;
    const int32_t Index_n32m;
};
