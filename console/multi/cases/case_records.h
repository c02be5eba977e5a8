#pragma once
// The host's case records as the consoles read them: the 56-byte head, the
// records of a pushed case list (and of the case-list query's answer), and a
// case just saved on the host with its picture. Every read stays inside the
// bytes given: a count that claims more records than fit ends the walk at the
// last whole one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/cases/preview_case_info.h"

namespace console {

using viewers::RPreviewCaseInfo_Head;
constexpr size_t kCaseHeadSize = viewers::kPreviewCaseHeadSize;

// nullopt (and the reader failed) when fewer than 56 bytes remain.
std::optional<RPreviewCaseInfo_Head> readCaseHead(common::ByteReader& r);
void writeCaseHead(common::ByteWriter& w, const RPreviewCaseInfo_Head& head, uint8_t titleCount = 0);

struct RCaseRecord {
    RPreviewCaseInfo_Head Head_r;
    std::u16string CaseName_s16;
    std::u16string Background_s16;
    bool operator==(const RCaseRecord&) const = default;
};

// At most `count` records (none for a count of 0 or below); a record whose
// strings or title ids run past the data ends the walk.
std::vector<RCaseRecord> decodeCaseRecords(int64_t count, std::span<const uint8_t> data);

// A case the host just saved (MainType 2 SubType 512, body from 24).
struct RCaseCreated {
    RCaseRecord Case;
    uint16_t Width_u16 = 0;
    uint16_t Height_u16 = 0;
    // Width x height 32-bit pixels, bottom row first; empty when they do not
    // lie whole inside the message.
    std::span<const uint8_t> Pixels;
};
// nullopt when the head or the name is cut.
std::optional<RCaseCreated> decodeCaseCreated(std::span<const uint8_t> body);

// The file-name part of a case name (what follows its last separator).
std::u16string caseDisplayName(std::u16string_view caseName);

}  // namespace console
