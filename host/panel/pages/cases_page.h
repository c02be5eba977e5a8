#pragma once
// The cases page of the operator panel: the case tiles, the new-case edit with
// its create button, delete and delete all, and the cycle and plan buttons of
// the case cycler. The consoles' case rows press these same buttons, so a
// case made from a console and one made here are made alike. Everything the
// page changes it reaches through Links. Main thread only.
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TLanguageManager;

namespace panel {

class TButton;
class TEdit;
class TLabel;
class TPreviewCaseListView;

class TCasesPage : public QWidget {
public:
    struct Links {
        // The wall as it stands, stored as a new case of that name; false when nothing was stored.
        std::function<bool(const std::u16string& name)> createCase;
        std::function<bool(uint64_t caseId)> deleteCase;
        std::function<bool()> deleteAllCases;
        std::function<std::optional<uint8_t>()> cycleKind;  // nullopt while the cases do not cycle
        std::function<void(uint8_t kind)> startCycle;       // kCyclePlain or kCyclePlan
        std::function<void()> stopCycle;
        // An OK/Cancel box at a screen point; true on OK.
        std::function<bool(int32_t textItem, int32_t captionItem, QPoint at)> confirm;
        // Records the undo point and makes the case the cycler's next one.
        std::function<void(uint64_t caseId)> showCase;
    };
    static constexpr uint8_t kCyclePlain = 0;
    static constexpr uint8_t kCyclePlan = 1;
    static constexpr int32_t kTextCycle = 11, kTextCycling = 185, kTextPlan = 1836, kTextPlanning = 1837;
    static constexpr int32_t kTextDeleteAsk = 1766, kCaptionAsk = 119;

    // The list is the host's (it also answers the control server); the page shows it.
    TCasesPage(Links links, TPreviewCaseListView& list, const TLanguageManager* language, QWidget* parent = nullptr);

    TEdit* NewCase_Edit() const { return NewCase_Edit_tc; }
    TButton* CycleCase_Button() const { return CycleCase_Button_tc; }
    TButton* PlanCase_Button() const { return PlanCase_Button_tc; }
    TPreviewCaseListView& Cases() const { return list_; }

    // The buttons' handlers; tag < 0 skips the question. False when nothing was done.
    bool CreateCase_Button_tcClick();
    bool DeleteCase_Button_tcClick(int32_t tag = 0);
    bool DeleteAllCase_Button_tcClick(int32_t tag = 0);
    void CycleCase_Button_tcClick();
    void PlanCase_Button_tcClick();
    // Selects the tile and shows its case; false without a case there.
    bool PreviewCasesView_OnItemDblClick(int index);
    // The tile of that case or at that place; false, and none selected, without one.
    bool SelectCase(uint64_t caseId);
    bool SelectCaseAt(int index);
    std::optional<uint8_t> CycleKind() const;

    // The panel timer's step: captions and enabling follow the cycler.
    void FollowCycler();
    void ShowObjectCaption();

private:
    void pressCycle(uint8_t kind);
    QString text(int32_t item) const;
    void layOut();
    void resizeEvent(QResizeEvent* event) override;

    Links links_;
    TPreviewCaseListView& list_;
    const TLanguageManager* language_;
    TLabel* Case_Name_Label_tc;
    TEdit* NewCase_Edit_tc;
    TButton* CreateCase_Button_tc;
    TButton* DeleteCase_Button_tc;
    TButton* DeleteAllCase_Button_tc;
    TButton* CycleCase_Button_tc;
    TButton* PlanCase_Button_tc;
};

}  // namespace panel
