#include "console/multi/hostlist/host_list_editor.h"

#include <QEvent>

#include <algorithm>
#include <functional>

#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "console/multi/hostlist/host_list_panel.h"
#include "console/multi/hostlist/zrpw_list_view.h"

namespace console {

namespace {

constexpr int kRow = 24, kStep = 27, kMargin = 4;

TEdit* edit(QWidget* panel) {
    auto* e = new TEdit(panel);
    e->show();
    return e;
}

TButton* button(QWidget* panel, std::function<void()> click) {
    auto* b = new TButton(panel);
    b->show();
    QObject::connect(b, &QPushButton::clicked, b, std::move(click));
    return b;
}

void placeRow(QWidget* panel, int row, std::initializer_list<QWidget*> cells) {
    const int columns = static_cast<int>(cells.size());
    const int w = std::max(0, (panel->width() - 2 * kMargin - (columns - 1) * 4) / columns);
    int column = 0;
    for (QWidget* c : cells) c->setGeometry(kMargin + column++ * (w + 4), kMargin + row * kStep, w, kRow);
}

}  // namespace

THostListEditor::THostListEditor(QWidget* panel, THostListPanel& hosts, TZRPWListView& list,
                                 const TLanguageManager* language)
    : panel_(panel), hosts_(hosts), list_(list), language_(language) {
    ZRPW_Addr_Edit_tc = edit(panel);
    ZRPW_Name_Edit_tc = edit(panel);
    ZRPW_MAC_Edit_tc = edit(panel);
    ZRPW_Password_Edit_tc = edit(panel);
    ZRPW_Password_Edit_tc->setEchoMode(QLineEdit::Password);
    ZRPW_Add_Button_tc = button(panel, [this] { hosts_.AddHost(Edits()); });
    ZRPW_Del_Button_tc = button(panel, [this] { hosts_.DeleteSelected(); });
    ZRPW_Modify_Button_tc = button(panel, [this] { hosts_.ModifySelected(Edits()); });
    ZRPW_StartupAll_Button_tc = button(panel, [this] { hosts_.StartupAll(); });
    ZRPW_ShutdownAll_Button_tc = button(panel, [this] { hosts_.ShutdownAll(); });
    ZRPW_StartupAll_Button_tc->hide();
    ZRPW_ShutdownAll_Button_tc->hide();
    ZRPW_StartupAll_Screen_Button_tc = button(panel, [this] { hosts_.StartupAllScreens(); });
    ZRPW_ShutdownAll_Screen_Button_tc = button(panel, [this] { hosts_.ShutdownAllScreens(); });
    layout();
    panel->installEventFilter(this);
    list_.OnSelectItemEvent = [this](TZRPWListView&, TZRPWViewItem* item, bool selected) {
        SetEdits(THostListPanel::EditsFor(item, selected));
    };
    ShowObjectCaption();
}

void THostListEditor::layout() {
    placeRow(panel_, 0, {ZRPW_Addr_Edit_tc});
    placeRow(panel_, 1, {ZRPW_Name_Edit_tc});
    placeRow(panel_, 2, {ZRPW_MAC_Edit_tc});
    placeRow(panel_, 3, {ZRPW_Password_Edit_tc});
    placeRow(panel_, 4, {ZRPW_Add_Button_tc, ZRPW_Del_Button_tc, ZRPW_Modify_Button_tc});
    // The PC buttons, hidden, share the screens' row.
    placeRow(panel_, 5, {ZRPW_StartupAll_Button_tc, ZRPW_ShutdownAll_Button_tc});
    placeRow(panel_, 5, {ZRPW_StartupAll_Screen_Button_tc, ZRPW_ShutdownAll_Screen_Button_tc});
}

bool THostListEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Resize) layout();
    return QObject::eventFilter(watched, event);
}

RHostEdits THostListEditor::Edits() const {
    return {ZRPW_Addr_Edit_tc->text(), ZRPW_Name_Edit_tc->text(), ZRPW_MAC_Edit_tc->text(),
            ZRPW_Password_Edit_tc->text()};
}

void THostListEditor::SetEdits(const RHostEdits& edits) {
    ZRPW_Addr_Edit_tc->setText(edits.Addr);
    ZRPW_Name_Edit_tc->setText(edits.Name);
    ZRPW_MAC_Edit_tc->setText(edits.MAC);
    ZRPW_Password_Edit_tc->setText(edits.Password);
}

void THostListEditor::ShowObjectCaption() {
    const auto text = [this](int32_t number) {
        return language_ ? QString::fromStdU16String(language_->GetItemName(number)) : QString();
    };
    ZRPW_Add_Button_tc->setText(text(321));
    ZRPW_Del_Button_tc->setText(text(12));
    ZRPW_Modify_Button_tc->setText(text(586));
    ZRPW_StartupAll_Button_tc->setText(QStringLiteral("全开机"));
    ZRPW_ShutdownAll_Button_tc->setText(QStringLiteral("全关机"));
    ZRPW_StartupAll_Screen_Button_tc->setText(text(1857));
    ZRPW_ShutdownAll_Screen_Button_tc->setText(text(1858));
    ZRPW_Addr_Edit_tc->setPlaceholderText(text(37));
    ZRPW_Name_Edit_tc->setPlaceholderText(text(97));
    ZRPW_Password_Edit_tc->setPlaceholderText(text(104));
    ZRPW_MAC_Edit_tc->setPlaceholderText(QStringLiteral("MAC"));
}

}  // namespace console
