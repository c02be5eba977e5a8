#pragma once
// The panel's material depot page: above, the files of the folder chosen in
// the kit's folder tree (the source list of the page's kind); below, the
// depot's files of that kind. A double-click or a drop copies the checked
// source files into the depot on the page's copy thread, asking before an
// existing depot file is replaced; the delete button removes depot files.
//
// Rows: caption empty, sub-item 0 the file name, 1 the full path, and while a
// copy is pending 2: "0" waiting, "1" being copied.
#include <QDropEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "host/pages/depot_copy_worker.h"
#include "host/panel/kit/list_view.h"

class TLanguageManager;
class TMaterialDepotManager;

namespace pages {

enum EDepotPageKind : int32_t { kDepotVideo = 0, kDepotPicture = 1, kDepotOffice = 2 };

class TMaterialDepotPage : public QWidget {
public:
    // OK (true) or Cancel; the text is whole.
    using FAsk = std::function<bool(const QString& caption, const QString& text)>;
    using FTell = std::function<void(const QString& caption, const QString& text)>;
    static constexpr int32_t kWaitingColor = 0x000000FF;  // red
    static constexpr int32_t kCopyingColor = 0x0000FFFF;  // yellow

    // The depot manager must outlive the page: the copy thread asks it for folders.
    TMaterialDepotPage(TMaterialDepotManager& depot, const TLanguageManager* language, QWidget* parent = nullptr);
    ~TMaterialDepotPage() override;

    FAsk Ask;    // unset: nothing is confirmed
    FTell Tell;  // unset: the notice is only logged

    // Shows the depot list of the kind with its source list, fills the source
    // list from the folder and, unless a copy of the kind is pending, the
    // depot list from the depot's file lists.
    void ShowKind(EDepotPageKind kind, const std::filesystem::path& sourceFolder);
    void RefreshSources(const std::filesystem::path& folder);
    EDepotPageKind Kind() const { return kind_; }

    void MaterialFiles_VI_ListView_tcDblClick();  // also a drop on the depot list
    void MaterialDepot_Delete_Button_tcClick();

    panel::TListView& SourceList();  // of the shown kind
    panel::TListView& DepotList();
    panel::TListView& MaterialFiles_VI_ListView_tc() { return sourcesVI_; }
    panel::TListView& MaterialFiles_Office_ListView_tc() { return sourcesOffice_; }
    panel::TListView& MaterialDepot_Video_ListView_tc() { return depotVideo_; }
    panel::TListView& MaterialDepot_Image_ListView_tc() { return depotImage_; }
    panel::TListView& MaterialDepot_Office_ListView_tc() { return depotOffice_; }
    QProgressBar& CopyingFile_ProgressBar_tc() { return progress_; }
    QLabel& CopyingFile_Label_tc() { return label_; }
    QPushButton& MaterialDepot_Delete_Button_tc() { return delete_; }

    // Called for every step applied (tests wait on it).
    std::function<void(const RCopyFileMsgInfo&)> OnCopyStep;

protected:
    // Drags over and drops on the depot lists.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCaptions();
    // Only rows of the page's own source list of the shown kind are taken.
    bool fromShownSourceList(const QDropEvent& event) const;
    panel::TListView& depotListOf(int32_t kind);
    void fillDepotList(panel::TListView& list, int32_t kind);
    bool pending(const panel::TListView& list) const;
    int rowOfJob(panel::TListView& list, uint64_t id) const;
    void queueCopy(panel::TListView& depotList, int sourceRow);
    void applyStep(const RCopyFileMsgInfo& info);
    bool ask(int32_t first, const QString& name, int32_t second);
    QString text(int32_t number) const;
    void placeParts();

    TMaterialDepotManager& depot_;
    const TLanguageManager* language_;
    EDepotPageKind kind_ = kDepotVideo;
    uint64_t nextJob_ = 1;
    panel::TListView sourcesVI_;
    panel::TListView sourcesOffice_;
    panel::TListView depotVideo_;
    panel::TListView depotImage_;
    panel::TListView depotOffice_;
    QProgressBar progress_;
    QLabel label_;
    QPushButton delete_;
    std::unique_ptr<TDepotCopyWorker> worker_;  // last: stopped before the lists go
};

}  // namespace pages
