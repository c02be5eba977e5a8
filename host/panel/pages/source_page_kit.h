#pragma once
// What the web-site and application pages share: the change notice the local
// sub-controller gets after an edit of either list, and the fold of an
// editor's function panel under its on/off bar.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QWidget;

namespace panel {

class TButton;
class TPanel;

constexpr uint16_t kNoticeSiteAdded = 529;
constexpr uint16_t kNoticeSiteDeleted = 530;
constexpr uint16_t kNoticeAppAdded = 531;
constexpr uint16_t kNoticeAppDeleted = 532;
constexpr int32_t kCaptionQuestion = 119;
constexpr int32_t kTextDeleteSource = 1766;

// Sent to the sub-controller (its send checks the sign).
using SendToQFW = std::function<int32_t(std::span<const uint8_t> message)>;
// The 24-byte head alone: MainType 2, sender 30006, receiver 30007.
std::vector<uint8_t> sourceChangeNotice(uint16_t subType);

// Open: the function panel keeps only its bar; closed: it reaches one pixel
// below lastButton.
void foldFunctions(TButton& bar, TPanel& functions, const QWidget& lastButton);

}  // namespace panel
