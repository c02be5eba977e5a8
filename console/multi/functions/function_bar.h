#pragma once
// The multi-host console's function bar: a group strip between two arrow
// buttons, below it the functions panel of the selected group, and the editor
// (group and function names, their buttons, the edit-mode switch) in an area
// the main window gives it. The main window builds the bar when it is shown
// (BuildFunctionGroupBar) and tells it when its size frame has resized a
// button (FramedButtonResized). Main thread only.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

#include "console/controls/button.h"
#include "console/multi/functions/function_manager.h"
#include "console/multi/functions/function_size_frame.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"

class TLanguageManager;

namespace console::functions {

class TMulticonsole_FunctionPropertyForm;

constexpr int32_t kGroupOverlap = 18;
constexpr int32_t kGroupButtonHeight = 36;
constexpr int32_t kArrowWidth = 48;
constexpr int32_t kEditSwitchHeight = 54;

struct FunctionBarPlaces {
    QWidget* barPanel = nullptr;     // the bar's panel: group bar on top, functions panels below
    QWidget* editorPanel = nullptr;  // the editor at the bar's left
    // The widen switch: the panel that covers the bottom bar when wide, the
    // bottom bar's left frame it hides then, the background picture it shows
    // then, and the panel whose height the switch takes. Any may be missing.
    QWidget* widenPanel = nullptr;
    QWidget* leftFrame = nullptr;
    QWidget* background = nullptr;
    QWidget* hostListPanel = nullptr;
};

class TMulticonsole_FunctionBar : public QObject {
public:
    TMulticonsole_FunctionBar(TMulticonsole_FunctionManager& manager, FunctionBarPlaces places,
                              IFunctionSizeFrame* sizeFrame = nullptr, const TLanguageManager* language = nullptr);
    ~TMulticonsole_FunctionBar() override;

    // The hooks of the main window.
    void BuildFunctionGroupBar();
    // The size frame's grips resized its button: its record takes the bounds.
    void FramedButtonResized();
    // Puts the parts of the bar in place for the sizes of the two areas.
    void PlaceParts();
    void ShowObjectCaption();

    // The handlers.
    void Multiconsole_CreateGroup_Button_tcClick();
    void Multiconsole_ModifyGroup_Button_tcClick();
    void Multiconsole_DeleteGroup_Button_tcClick();
    void Multiconsole_GroupButton_OnClick(console::TButton& button);
    void Multiconsole_LeftMoveGroup_Button_tcClick();
    void Multiconsole_RightMoveGroup_Button_tcClick();
    void Multiconsole_CreateFunction_Button_tcClick();
    void Multiconsole_DeleteFunction_Button_tcClick();
    void Multiconsole_PropertyFunction_Button_tcClick();
    void Multiconsole_FunctionButton_OnClick(console::TButton& button);
    void Multiconsole_FunctionsPanel_OnClick();
    void Multiconsole_EditorCover_Image_tcClick();
    void Multiconsole_OnOffBar_Image_tcClick();
    // Places the group buttons from index on by the overlap rule and sets the
    // strip's width to the last right edge.
    void PlaceGroupButtons(size_t from);

    // The parts, for the main window and the tests.
    panel::TPanel& GroupBar_BG_Panel() { return *groupBar_; }
    panel::TPanel& GroupBar_Groups_Panel() { return *strip_; }
    console::TButton& LeftMoveGroup_Button() { return *leftArrow_; }
    console::TButton& RightMoveGroup_Button() { return *rightArrow_; }
    QLineEdit& GroupName_Edit() { return *groupName_; }
    QLineEdit& FunctionName_Edit() { return *functionName_; }
    panel::TImage& EditorCover_Image() { return *editSwitch_; }
    panel::TPanel& EditorSwitch_Panel() { return *switchPanel_; }
    panel::TPanel& EditorCover_Panel() { return *cover_; }
    QLabel& EditorSwitch_Label() { return *switchLabel_; }
    panel::TImage& OnOffBar_Image() { return *widenSwitch_; }
    QMenu& PopupMenu() { return *popup_; }
    IFunctionSizeFrame& SizeFrame() { return *sizeFrame_; }
    bool MulticonsoleEditing_b8m() const { return editing_; }

    // Shows a message of the bar; the default is the system's message box,
    // centred on the bar's window.
    std::function<void(const QString& text)> ShowMessage_fm;
    // Runs the property form modally; its result (1 OK).
    std::function<int(TMulticonsole_FunctionPropertyForm& form)> RunPropertyForm_fm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FunctionRecords {
        PGroup group;
        PFunction function;
    };
    void makeParts();
    void makeEditor();
    console::TButton* makeGroupButton(const PGroup& group);
    void makeFunctionsPanel(const PGroup& group);
    console::TButton* makeFunctionButton(const PGroup& group, const PFunction& function);
    void styleButton(console::TButton& button, const QString& caption);
    void applyCorners(console::TButton& button, const RButtonCorner& corner);
    PGroup groupOf(const QObject* button) const;
    FunctionRecords recordsOf(const QObject* button) const;
    FunctionRecords framedRecords() const;
    void dropControls(const GroupList& groups);
    void stripPress(QMouseEvent& event);
    void stripMove(QMouseEvent& event);
    void functionPress(console::TButton& button, QMouseEvent& event);
    void functionMove(console::TButton& button, QMouseEvent& event);
    void functionRelease(console::TButton& button, QMouseEvent& event);
    void hideFrame();
    void moveStripBy(int32_t dx);
    int32_t leftLimit() const;
    int32_t rightLimit() const;
    int32_t groupLeft(size_t i) const;   // in the group bar's coordinates
    int32_t groupRight(size_t i) const;
    void showSwitchFaces(panel::TImage& image, const QString& stem, int face);
    QString text(int32_t number, const char* fallback) const;

    TMulticonsole_FunctionManager& manager_;
    FunctionBarPlaces places_;
    const TLanguageManager* language_;
    std::unique_ptr<TFunctionButtonFrame> ownFrame_;
    IFunctionSizeFrame* sizeFrame_;

    panel::TPanel* groupBar_ = nullptr;
    panel::TPanel* strip_ = nullptr;
    console::TButton* leftArrow_ = nullptr;
    console::TButton* rightArrow_ = nullptr;
    QLineEdit* groupName_ = nullptr;
    QLineEdit* functionName_ = nullptr;
    QLabel* groupNameLabel_ = nullptr;
    QLabel* functionNameLabel_ = nullptr;
    console::TButton* createGroup_ = nullptr;
    console::TButton* modifyGroup_ = nullptr;
    console::TButton* deleteGroup_ = nullptr;
    console::TButton* createFunction_ = nullptr;
    console::TButton* deleteFunction_ = nullptr;
    console::TButton* propertyFunction_ = nullptr;
    panel::TPanel* switchPanel_ = nullptr;
    panel::TImage* editSwitch_ = nullptr;
    QLabel* switchLabel_ = nullptr;
    panel::TPanel* cover_ = nullptr;
    panel::TImage* widenSwitch_ = nullptr;
    QMenu* popup_ = nullptr;

    bool editing_ = false;                 // MulticonsoleEditing_b8m, the edit switch's Tag
    int32_t widenTag_ = 0;                 // the widen switch's Tag: non-zero while wide
    bool FunctionButtonDowned_b8m = false;
    QPoint MousePoint_rm;                  // global, of the last press or move
    QPoint stripPoint_;                    // global, of the strip drag
    bool stripPlaced_ = false;
};

}  // namespace console::functions
