/*
 * Shows the program list as tiles and keeps it in step with its file. Load hands decoding to the
 * filler, which gives each record to addTile; Programs joins the tiles with the records still
 * waiting, so a save or a message in the middle of a load loses nothing. Adding, deleting and
 * clearing save on request and then raise OnItemChanged. The control server's copy goes out
 * through Do_ItemChange_ToBXOG, which the edits here do not call themselves.
 */
#include "host/panel/lists/app_list_view.h"

#include <QFont>

#include "common/base/arithmetic_function.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/label.h"
#include "host/panel/lists/list_file_io.h"
#include "host/panel/lists/list_tile_text.h"

namespace panel {

TAppListItem::TAppListItem(QWidget* owner, int32_t width, int32_t height)
    : TViewTile(owner), EXE_Memo_tm(tileMemo(this)), Param_Memo_tm(tileMemo(this)), Name_Memo_tm(tileMemo(this)) {
    program_.ID_u64 = TArithmeticFunction::CreateID();
    resize(std::max(1, width), std::max(1, height));
    // Called directly, because Qt holds the resize event of a widget not yet visible back until it
    // is shown.
    layOut();
    SetDisplayDragImage(this);
}

void TAppListItem::layOut() {
    Name_Memo_tm->setGeometry(0, 0, 110, height());
    // right() is the last pixel inside, hence the + 1: 109 + 1 + 12 puts the second column at 122.
    // A tile of 730 x 200 gives it 608 in width, and the parameters get 113 in height from 87
    // down.
    const int left = Name_Memo_tm->geometry().right() + 1 + 12;
    const int w = std::max(0, width() - left);
    EXE_Memo_tm->setGeometry(left, 0, w, 75);
    Param_Memo_tm->setGeometry(left, 75 + 12, w, std::max(0, height() - 75 - 12));
}

void TAppListItem::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOut();
}

void TAppListItem::SetProgram(RAppProgram program) {
    // The alarm content has no memo; it lives only in program_, from where Programs() takes it
    // back for the file.
    program_ = std::move(program);
    Name_Memo_tm->setText(toQString(program_.Name_s16));
    EXE_Memo_tm->setText(toQString(program_.EXE_s16));
    Param_Memo_tm->setText(toQString(program_.Param_s16));
}

QString TAppListItem::NameKey() const { return toQString(program_.Name_s16); }

TAppListView::TAppListView(QWidget* owner, Links links) : TTileBox(owner), links_(std::move(links)) {
    // Load and Add_ViewItem use newId without testing it, so it is filled in before either can
    // run.
    if (!links_.newId) links_.newId = [] { return TArithmeticFunction::CreateID(); };
    SetCanDragItem_b8p(true);
    OnSelectItemEvent = [this](TTileBox&, TViewTile* tile, bool selected) { selectionMoved(tile, selected); };
}

TAppListView::~TAppListView() {
    // The handlers go first, so nothing the clearing below reports reaches the owner while the
    // list is being destroyed.
    OnItemChanged = nullptr;
    OnSelectItem = nullptr;
    filler_.drop();
    TTileBox::Clear_ViewItem();
}

// The box reports only the new selection; this list also reports the item
// that lost it, first.
void TAppListView::selectionMoved(TViewTile* tile, bool selected) {
    // The shared pointer keeps the old tile alive through the calls below.
    const auto previous = shownSelected_.lock();
    shownSelected_.reset();
    // A tile deleted since has left its list: it is reported no more.
    auto* before = previous && previous->parentWidget() ? static_cast<TAppListItem*>(previous.get()) : nullptr;
    if (selected)
        for (const auto& t : Snapshot())
            if (t.get() == tile) shownSelected_ = t;
    if (!OnSelectItem) return;
    // Moving from A to B reports (A, false), then (B, true); giving up B reports (B, false), then
    // (nullptr, false).
    if (selected) {
        if (before && before != tile) OnSelectItem(before, false);
        OnSelectItem(static_cast<TAppListItem*>(tile), true);
    } else {
        if (tile) OnSelectItem(static_cast<TAppListItem*>(tile), false);
        OnSelectItem(nullptr, false);
    }
}

void TAppListView::SetParent(QWidget* parent) {
    setParent(parent);
    if (parent) Load();
}

void TAppListView::Load() {
    filler_.drop();
    // The base version, since the list's own would raise OnItemChanged here; changed() is handed
    // to the filler instead. The decoding step gets copies of the file name and newId, so it never
    // reads links_ from another thread.
    TTileBox::Clear_ViewItem();
    const auto where = decodesHere(links_.file) ? TTileFiller<RAppProgram>::Where::Here
                                                : TTileFiller<RAppProgram>::Where::OwnThread;
    // New ids are drawn on the decoding thread: newId must be safe there.
    filler_.start(
        this, where, [file = links_.file, newId = links_.newId] { return decodeAppFile(readListFile(file), newId); },
        [this](RAppProgram&& program) { addTile(std::move(program)); }, [this] { changed(); });
}

std::vector<RAppProgram> TAppListView::Programs() const {
    std::vector<RAppProgram> programs;
    // These records follow the tiles in file order, so they are appended after them.
    const auto rest = filler_.rest();
    programs.reserve(static_cast<size_t>(ItemCount_n32p()) + rest.size());
    for (const auto& tile : Snapshot()) programs.push_back(static_cast<const TAppListItem&>(*tile).Program());
    programs.insert(programs.end(), rest.begin(), rest.end());
    return programs;
}

bool TAppListView::Save() const { return writeListFile(links_.file, encodeAppFile(Programs())); }

TAppListItem* TAppListView::addTile(RAppProgram program) {
    auto tile = makeTile<TAppListItem>(Content(), kItemWidth, kItemHeight);
    TAppListItem* item = tile.get();
    item->SetProgram(std::move(program));
    adopt(std::move(tile));
    item->Unlock();  // filled already: no worker comes for it
    return item;
}

TAppListItem* TAppListView::Add_ViewItem(std::u16string Name_s16i, std::u16string EXE_s16i, std::u16string Param_s16i,
                                         std::u16string AlarmContent_s16i, int32_t ItemWidth_n32i,
                                         int32_t ItemHeight_n32i, bool Save_b8i) {
    filler_.finish();  // the new program goes after every loaded one
    auto tile = makeTile<TAppListItem>(Content(), ItemWidth_n32i, ItemHeight_n32i);
    TAppListItem* item = tile.get();
    RAppProgram p{links_.newId(), std::move(Name_s16i), std::move(EXE_s16i), std::move(Param_s16i),
                  std::move(AlarmContent_s16i)};
    item->SetProgram(std::move(p));
    adopt(std::move(tile));
    item->Unlock();  // filled already: no worker comes for it
    if (Save_b8i) Save();
    // Raised last, so a handler finds the tile in the list and any requested save already
    // attempted.
    changed();
    return item;
}

void TAppListView::Del_ViewItem(int32_t Index_n32i, bool Save_b8i) {
    // An index past the tiles may belong to a record that has none yet: with 40 of 100 tiled,
    // index 60 exists only once the rest is made.
    if (Index_n32i >= ItemCount_n32p()) filler_.finish();
    if (!TTileBox::Del_ViewItem(Index_n32i)) return;
    if (Save_b8i) Save();
    changed();
}

void TAppListView::Clear_ViewItem(bool Save_b8i) {
    // Without this the waiting records would come back as tiles, and Programs() would write them
    // to the file again.
    filler_.drop();
    TTileBox::Clear_ViewItem();
    if (Save_b8i) Save();
    changed();
}

TAppListItem* TAppListView::Get_ViewItem(int32_t index) const { return static_cast<TAppListItem*>(TileAt(index)); }

TAppListItem* TAppListView::Selected() const { return static_cast<TAppListItem*>(SelectedTile()); }

void TAppListView::changed() {
    if (OnItemChanged) OnItemChanged(*this);
}

void TAppListView::Do_ItemChange_ToBXOG() {
    // A missing login link counts as logged out, so nothing is sent.
    if (!links_.sendToBXOG || !links_.controlServerLoggedIn || !links_.controlServerLoggedIn()) return;
    links_.sendToBXOG(appListMessage(Programs()));
}

}  // namespace panel
