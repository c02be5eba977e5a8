#pragma once
// The tile of one web player on the wall: the page's thumbnail, the address
// edit and nine page buttons behind the lock. Pressing and releasing a page
// button fires OnPageButton, which the list turns into the player's command.
// Main thread only.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/multi/controllers/controler_item.h"

namespace console {

class TButton;
class TEdit;
class TPageLock;
enum class EPagePhase : uint8_t;

class TWEBControlerItem : public TControlerItem {
public:
    static constexpr int32_t kWidth = 460;
    static constexpr int32_t kHeight = 230;
    static constexpr size_t kPageButtons = 9;
    using PageButtonEvent = std::function<void(TWEBControlerItem& Sender, TButton& Button, EPagePhase Phase)>;

    explicit TWEBControlerItem(QWidget* parent = nullptr);
    ~TWEBControlerItem() override;

    // Reading gives the edit's text; writing stores the address and shows it.
    QString URL_s16p() const;
    void SetURL_s16p(const QString& url);
    QString StoredURL() const { return URL_s16m; }
    TButton* CurrentEventButton() const { return CurrentEventButton_tm; }
    TButton* PageButton(int32_t tag) const;
    int32_t TagOf(const TButton& button) const;
    TEdit* URL_Edit_tp() const { return URL_Edit_tc; }
    panel::TImage* PageView_Image_tp() const { return PageView_Image_tm; }
    TPageLock& Lock() { return *lock_; }

    PageButtonEvent OnPageButton;

protected:
    void resetState() override;
    void clearOwnerHandlers() override;
    void layOut() override;

private:
    panel::TImage* PageView_Image_tm;
    TEdit* URL_Edit_tc;
    std::array<TButton*, kPageButtons> buttons_{};
    std::unique_ptr<TPageLock> lock_;
    TButton* CurrentEventButton_tm = nullptr;
    QString URL_s16m;
};

}  // namespace console
