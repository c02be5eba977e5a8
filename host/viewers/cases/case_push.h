#pragma once
// What the control server hears about the case list: a new case with its
// thumbnail (512) and a deleted case (513, id 0 for all of them).
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/viewers/cases/preview_case_info.h"

namespace viewers {

class TBackground;

constexpr uint16_t kSubCaseAdded = 512;
constexpr uint16_t kSubCaseDeleted = 513;

// Empty for a null picture: a case without thumbnail is not announced.
std::vector<uint8_t> addCaseMessage(const RPreviewCaseInfo& info, const QImage& picture);
std::vector<uint8_t> deleteCaseMessage(uint64_t caseId);

// The wall as the background and its viewers draw it, scaled to a thumbnail.
QImage caseThumbnail(const TBackground& background);
// As a bitmap file beside the case file; false when it cannot be written.
bool saveCaseThumbnail(const QImage& picture, const std::filesystem::path& file);

}  // namespace viewers
