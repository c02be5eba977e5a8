#pragma once
// The modal material-depot window of the current host: the console PC's
// folders on the left; three pages (video, image, office), each with the
// local files of the chosen folder above and the host's depot files below.
// Ticked local files are added to the depot list as pending entries, which a
// worker transfers one after the other (an upload from this PC, or a copy
// the host makes of its own file); depot files can be deleted.
//
// The worker never touches a widget: it names entries by id, and each
// progress report reaches the form as message 1125, handled on the main
// thread while the worker waits.
#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "console/multi/depot/material_depot.h"
#include "platform/messages.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class TLanguageManager;

namespace panel {
class TListView;
class TNewShellTreeView;
}  // namespace panel

namespace console {

class TPNGButton;

constexpr int kMsgDepotDelivery = 1125;
constexpr int kDepotPageCount = 3;  // video, image, office

// Transfer statuses of a depot entry (sub-item 2); none: the file is in the depot.
namespace depotstatus {
inline const QString kUploadWaiting = QStringLiteral("0");
inline const QString kCopyWaiting = QStringLiteral("1");
inline const QString kUploading = QStringLiteral("2");
inline const QString kCopying = QStringLiteral("3");
}  // namespace depotstatus

// One pending transfer as the worker sees it.
struct RDepotJob {
    uint64_t ID_u64 = 0;
    int Page_n32 = 0;
    bool Upload_b8 = true;        // from this PC; else a copy on the host
    std::u16string Path_s16;      // the local file or the host's own
    bool Started_b8 = false;      // its start was reported
};

// What the worker and the form share; the form's going is told by alive.
struct RDepotTransfers {
    std::mutex lock;
    bool alive = true;                       // under lock
    QObject* form = nullptr;                 // under lock, valid while alive
    std::vector<RDepotJob> jobs;             // under lock, in depot-list order per page
    std::array<bool, kDepotPageCount> barShown{};  // under lock
};

// The payload of 1125.
struct RDepotDelivery {
    uint64_t ID_u64 = 0;  // 0: a page's hide request
    int Page_n32 = 0;
    int32_t State_n32 = 0;  // 0, 1, 2, -1; -2 hide the bar
    int32_t Max_n32 = 0;
    int32_t Position_n32 = 0;
    std::shared_ptr<std::atomic<bool>> Done_b8;
};

class TThread_InDepot_MaterialFiles {
public:
    TThread_InDepot_MaterialFiles(std::shared_ptr<RDepotTransfers> shared, const TMaterialDepotManager& depot,
                                  PZRPWInfo host, std::chrono::milliseconds period = std::chrono::seconds(1));
    ~TThread_InDepot_MaterialFiles();
    void Close() { thread_.request_stop(); }
    // True when the worker ended within the time.
    bool WaitFor(std::chrono::milliseconds within);

private:
    void run(std::stop_token stop);
    bool transfer(const RDepotJob& job, std::stop_token stop);
    void deliver(const RDepotDelivery& d, std::stop_token stop);

    std::shared_ptr<RDepotTransfers> shared_;
    const TMaterialDepotManager& depot_;
    PZRPWInfo host_;
    std::chrono::milliseconds period_;
    std::mutex endLock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::jthread thread_;
};

class TMaterialDepotManagerForm : public QDialog {
public:
    struct Settings {
        const TLanguageManager* language = nullptr;  // none: empty captions
        std::vector<std::filesystem::path> roots;    // of the folder tree; empty: the default ones
        std::chrono::milliseconds workerPeriod{1000};
        // Yes/no and OK/cancel questions and notices; the default boxes when empty.
        std::function<bool(const QString& caption, const QString& text)> Ask;
        std::function<void(const QString& caption, const QString& text)> Tell;
        // Told each progress report once the form applied it.
        std::function<void(const RDepotDelivery&)> Delivered;
    };

    TMaterialDepotManagerForm(TMaterialDepotManager& depot, PZRPWInfo host, QWidget* mainForm, Settings settings);
    ~TMaterialDepotManagerForm() override;

    // Fills the depot lists from the host's lists and sets the captions.
    void FormShow();
    // The captions again, in the language now current.
    void ShowObjectCaption();
    // The folder tree's choice: the local lists show its files by kind.
    void ShowFolder(const std::filesystem::path& folder);
    void SelectPage(int page);
    int Page() const { return page_; }
    // The ticked (or selected) local files of the current page into its depot list.
    void AddToDepot();
    // The ticked (or selected) depot entries of the current page, after the question.
    void DeleteFromDepot();

    panel::TListView* LocalList(int page) const { return pages_[static_cast<size_t>(page)].local; }
    panel::TListView* DepotList(int page) const { return pages_[static_cast<size_t>(page)].depot; }
    QProgressBar* Progress(int page) const { return pages_[static_cast<size_t>(page)].progress; }
    panel::TNewShellTreeView* ShellTreeView_tc() const { return tree_; }
    // Handled 1125 messages, for the ones who wait on them.
    uint64_t Deliveries() const { return deliveries_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct PageWidgets {
        QWidget* panel = nullptr;
        panel::TListView* local = nullptr;
        panel::TListView* depot = nullptr;
        QProgressBar* progress = nullptr;
        TPNGButton* button = nullptr;
        QLabel* title = nullptr;
        QPushButton* remove = nullptr;
    };
    void build();
    QString text(int number) const;
    bool ask(const QString& text);
    void tell(const QString& text);
    void onDelivery(platform::MessageEvent& e);
    int rowOf(int page, uint64_t id) const;
    void syncJobs(int page);
    bool transferShown() const;
    // Refused while a transfer shows; else the worker is asked to end and waited for.
    bool finish();

    TMaterialDepotManager& depot_;
    PZRPWInfo host_;
    QPointer<QWidget> mainForm_;
    Settings settings_;
    platform::MessageTable table_{"console.depotform"};
    std::array<PageWidgets, kDepotPageCount> pages_;
    panel::TNewShellTreeView* tree_ = nullptr;
    int page_ = 0;
    uint64_t nextId_ = 1;
    uint64_t deliveries_ = 0;
    QPoint MousePoint_rm;
    std::shared_ptr<RDepotTransfers> shared_ = std::make_shared<RDepotTransfers>();
    std::unique_ptr<TThread_InDepot_MaterialFiles> Thread_InDepot_MaterialFiles_tm;
};

// The main form's material button: the current host's form, shown modally
// until it closes; nothing without a current host.
int OpenMaterialDepotManagerForm(TMaterialDepotManager& depot, const PZRPWInfo& host, QWidget* mainForm,
                                 TMaterialDepotManagerForm::Settings settings);

}  // namespace console
