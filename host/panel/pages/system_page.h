#pragma once
// The system page's curtain, work-area and control-user boxes. The curtain
// buttons hand the wall's panel geometry to the panel-wall program; the work
// area and the account go to the host through Links. Main thread only.
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/base/rect.h"
#include "host/panel/kit/caption_table.h"

namespace panel {

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TSpinEdit;

class TSystemPage : public QWidget {
public:
    struct Links {
        std::function<std::filesystem::path()> curtainFolder;
        std::function<void(int32_t textItem)> showMessage;       // a plain box
        std::function<bool()> caseCycling;
        std::function<void()> refuseWhileCycling;                // box 1839, caption 119
        std::function<bool(int32_t textItem, int32_t captionItem, QPoint at)> confirm;
        std::function<void()> closePanel;
        // left, top, right, bottom; false when the area could not be stored.
        std::function<bool(bool limit, int32_t left, int32_t top, int32_t right, int32_t bottom)> applyWorkArea;
        std::function<bool(const std::u16string& name, const std::u16string& password)> saveUser;
        std::function<bool(const std::u16string& name)> renameUser;
        std::function<std::u16string()> userName;
        // The stored limit (shown in the box at the start) and the background's bounds.
        std::function<bool()> limitShown;
        std::function<common::TRect()> limitRect;
        std::function<common::TRect()> backgroundBounds;
        std::function<QString(int32_t item)> text;  // language texts; empty captions without
    };

    // What the user file keeps of a name or password.
    static constexpr int32_t kMaxUserCharacters = 23;

    explicit TSystemPage(Links links, QWidget* parent = nullptr);

    TSpinEdit* Curtain_Row_SpinEdit() const { return Curtain_Row_SpinEdit_tc; }
    TSpinEdit* Curtain_Column_SpinEdit() const { return Curtain_Column_SpinEdit_tc; }
    TSpinEdit* Curtain_Width_SpinEdit() const { return Curtain_Width_SpinEdit_tc; }
    TSpinEdit* Curtain_Height_SpinEdit() const { return Curtain_Height_SpinEdit_tc; }
    TCheckBox* Limit_WorkArea_CheckBox() const { return Limit_WorkArea_CheckBox_tc; }
    TSpinEdit* X_WorkArea_SpinEdit() const { return X_WorkArea_SpinEdit_tc; }
    TSpinEdit* Y_WorkArea_SpinEdit() const { return Y_WorkArea_SpinEdit_tc; }
    TSpinEdit* W_WorkArea_SpinEdit() const { return W_WorkArea_SpinEdit_tc; }
    TSpinEdit* H_WorkArea_SpinEdit() const { return H_WorkArea_SpinEdit_tc; }
    TEdit* CtrlUser_UesrName_Edit() const { return CtrlUser_UesrName_Edit_tc; }
    TEdit* CtrlUser_Password_Edit() const { return CtrlUser_Password_Edit_tc; }

    // The buttons' handlers, as their clicks call them.
    void Curtain_Build_Button_tcClick();
    void Curtain_Cancel_Button_tcClick();
    // tag: the button's Tag; non-zero skips the refusal and the confirmation.
    void OK_WorkArea_Button_tcClick(int32_t tag = 0);
    void CtrlUser_OK_Button_tcClick();
    // A remote operator's work area (left, top, right, bottom): the box and
    // fields take it and OK is pressed with Tag -1 where the wall would change;
    // an area turned inside out or wider than an i32 changes nothing. The
    // fields then show the background's bounds.
    void PressWorkArea(const common::TRect& rect, bool limit);
    // The captions of the current language.
    void ShowObjectCaption();

private:
    TSpinEdit* spin(int32_t left, int32_t top, int32_t width, int32_t maximum);
    TLabel* label(int32_t left, int32_t top, int32_t width, int32_t item, const QString& fixed = {});
    void message(int32_t item) const;
    void showArea(const common::TRect& r);

    Links links_;
    TSpinEdit* Curtain_Row_SpinEdit_tc = nullptr;
    TSpinEdit* Curtain_Column_SpinEdit_tc = nullptr;
    TSpinEdit* Curtain_Width_SpinEdit_tc = nullptr;
    TSpinEdit* Curtain_Height_SpinEdit_tc = nullptr;
    TButton* Curtain_Build_Button_tc = nullptr;
    TButton* Curtain_Cancel_Button_tc = nullptr;
    TCheckBox* Limit_WorkArea_CheckBox_tc = nullptr;
    TSpinEdit* X_WorkArea_SpinEdit_tc = nullptr;
    TSpinEdit* Y_WorkArea_SpinEdit_tc = nullptr;
    TSpinEdit* W_WorkArea_SpinEdit_tc = nullptr;
    TSpinEdit* H_WorkArea_SpinEdit_tc = nullptr;
    TButton* OK_WorkArea_Button_tc = nullptr;
    TEdit* CtrlUser_UesrName_Edit_tc = nullptr;
    TEdit* CtrlUser_Password_Edit_tc = nullptr;
    TButton* CtrlUser_OK_Button_tc = nullptr;
    TCaptionTable captions_;
};

}  // namespace panel
