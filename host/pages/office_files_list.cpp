/*
 * Keeps a list of the depot's office files in step with the depot by polling on a timer, and opens
 * the selected one in a viewer. Update works on the difference between the depot's files and the
 * rows, so rows of files that are still there are not rebuilt. The group stored on a row runs from
 * 0 to 2 and is the file type less 2; a double-click turns it back into the type when it starts
 * play.
 */
#include "host/pages/office_files_list.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/viewer/window_viewer.h"

namespace fs = std::filesystem;

namespace pages {
namespace {
constexpr uint8_t kFirstOfficeType = 2;
constexpr uint8_t kLastOfficeType = 4;
constexpr int kFileNameColumn = 1;  // sub-item 0

// The group of the file's lower-cased extension; Excel for anything else.
int groupOf(const fs::path& file) {
    std::string name = file.filename().string();
    // tolower needs a value in the unsigned char range, so the parameter type keeps bytes above
    // 127 from arriving negative.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (uint8_t type = kFirstOfficeType; type < kLastOfficeType; ++type)
        if (depot::acceptsName(depot::kDepotKinds[type], name)) return type - kFirstOfficeType;
    return kLastOfficeType - kFirstOfficeType;
}
}  // namespace

TOfficeFilesList::TOfficeFilesList(TMaterialDepotManager& depot, panel::TListView& list,
                                   std::chrono::milliseconds period)
    : depot_(depot), list_(list) {
    // PPT, Word and Excel files each stand together, in that order.
    list_.SetGroupView(true);
    timer_.setInterval(static_cast<int>(period.count()));
    QObject::connect(&timer_, &QTimer::timeout, [this] { Update(); });
    timer_.start();
}

void TOfficeFilesList::Update() {
    std::set<std::string> found;
    for (uint8_t type = kFirstOfficeType; type <= kLastOfficeType; ++type)
        if (const auto files = depot_.GetMaterialFileList(type))
            for (const auto& file : *files) found.insert(file.string());
    std::set<std::string> shown;
    // From the last row up, so that deleting one does not shift rows still to be checked.
    for (int row = list_.Count() - 1; row >= 0; --row) {
        const auto path = list_.SubItems(row).value(1).toStdString();
        if (found.count(path) == 0)
            list_.DeleteItem(row);
        else
            shown.insert(path);
    }
    bool added = false;
    for (const auto& path : found) {
        if (shown.count(path) != 0) continue;
        added = true;
        const int row = list_.AddItem();
        const fs::path file(path);
        list_.SetSubItems(row, {QString::fromStdString(file.filename().string()), QString::fromStdString(path)});
        const int group = groupOf(file);
        list_.SetGroupID(row, group);
        list_.SetImageIndex(row, group + kFirstOfficeType);
    }
    // Deleting leaves the rest in order, so a sort is needed only after a row was added.
    if (added) list_.SortByColumn(kFileNameColumn, Qt::AscendingOrder);
}

std::optional<ROfficeOpen> officeOpenOf(const panel::TListView& list,
                                        const std::function<bool(const std::u16string&)>& wordPlaying) {
    const int row = list.ItemIndex();
    if (row < 0) return std::nullopt;
    const int group = list.GroupID(row);
    const auto file = list.SubItems(row).value(1).toStdU16String();
    if (file.empty() || group < 0 || group > kLastOfficeType - kFirstOfficeType) return std::nullopt;
    const auto type = static_cast<uint8_t>(group + kFirstOfficeType);
    constexpr uint8_t kWordType = 3;
    // wordPlaying is asked only for type 3, that is group 1; the other types open with ReadOnly
    // false, as does Word when no callback is given.
    return ROfficeOpen{type, file, type == kWordType && wordPlaying && wordPlaying(file)};
}

void TOfficeFilesList::OfficeFiles_ListView_tcDblClick(viewers::TWindowViewer* current,
                                                       viewers::TWindowViewerFace& face) {
    if (current == nullptr || list_.ItemIndex() < 0) return;
    // Comes before officeOpenOf, so the face is asked about playing files after this viewer has
    // been told to stop. With no row selected the return above leaves play untouched.
    current->StopPlay(false);
    const auto open =
        officeOpenOf(list_, [&face](const std::u16string& file) { return face.FindWORDFilePlaying(file); });
    if (open) current->StartPlay_OfficeFile(open->OfficeFileType_u8, open->File, false, open->ReadOnly);
}

}  // namespace pages
