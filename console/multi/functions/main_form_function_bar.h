#pragma once
// The function bar in the multi-host console's main window: its group area
// and editor are the window's panels, its frame is the window's size frame
// with the grips, and the window's hooks build the bar when it is shown and
// save the file after a grip release. Header only: the window's library links
// the function library, not the other way round.
#include <memory>

#include "console/multi/functions/function_bar.h"
#include "console/multi/window/main_form.h"
#include "host/viewers/viewer/size_rectangle_frame.h"

namespace console::functions {

class TMainFormSizeFrame : public IFunctionSizeFrame {
public:
    TMainFormSizeFrame(console::TMainForm& form, TMulticonsole_FunctionManager& manager)
        : form_(form), manager_(manager) {}

    // The grips write the record's bounds themselves on release.
    void FrameButton(console::TButton& button) override { form_.SetSizeFrameTarget({&button, boundsOf(&button)}); }
    void HideFrame() override {
        form_.SizeFrame_FunctionButton_tc->Hide();
        if (auto* b = FramedButton()) b->update();
    }
    console::TButton* FramedButton() const override {
        return static_cast<console::TButton*>(form_.SizeFrame_FunctionButton_tc->Data_pc);
    }
    void Empty() override { form_.SetSizeFrameTarget({}); }
    bool FrameVisible() const override { return form_.SizeFrame_FunctionButton_tc->Visible_b8p(); }

private:
    common::TRect* boundsOf(const QWidget* button) const {
        for (const auto& g : manager_.List_Group_tp())
            for (const auto& f : g->List_Functions_t)
                if (f->Button_t == button) return &f->Info_r.Head_r.BoundsRect_r;
        return nullptr;
    }

    console::TMainForm& form_;
    TMulticonsole_FunctionManager& manager_;
};

// The bar and the frame it uses; both go before the window.
struct MainFormFunctionBar {
    std::unique_ptr<TMainFormSizeFrame> frame;
    std::unique_ptr<TMulticonsole_FunctionBar> bar;
};

inline MainFormFunctionBar makeMainFormFunctionBar(console::TMainForm& form, TMulticonsole_FunctionManager& manager,
                                                   const TLanguageManager* language) {
    MainFormFunctionBar made;
    made.frame = std::make_unique<TMainFormSizeFrame>(form, manager);
    FunctionBarPlaces places;
    places.barPanel = form.Multiconsole_GroupBar_BG_Panel_tc;
    places.editorPanel = form.Multiconsole_Functions_Panel_tc;
    // The widen switch stretches the hosts' and functions' part over the whole
    // bottom bar, hiding the cases' part at its left.
    places.widenPanel = form.Multiconsole_BG_Panel_tc;
    places.leftFrame = form.Bottom_Functions_LeftFrame_Panel_tc;
    places.hostListPanel = form.ZRPWListView_tc;
    made.bar = std::make_unique<TMulticonsole_FunctionBar>(manager, places, made.frame.get(), language);
    return made;
}

// The window's hooks for the bar made later by makeMainFormFunctionBar.
inline void hookFunctionBar(console::RMainFormHooks& hooks, const MainFormFunctionBar& made,
                            TMulticonsole_FunctionManager& manager) {
    hooks.BuildFunctionGroups = [&made](console::TMainForm&) {
        if (made.bar) {
            made.bar->PlaceParts();
            made.bar->BuildFunctionGroupBar();
        }
    };
    hooks.SaveFunctions = [&manager] { manager.Save(); };
}

}  // namespace console::functions
