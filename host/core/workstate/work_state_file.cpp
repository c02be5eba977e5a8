#include "host/core/workstate/work_state_file.h"

#include <system_error>

#include "common/base/message.h"
#include "common/base/record_store.h"
#include "platform/files.h"

namespace {

// Far above any wall (65535 viewers with long texts stay below it), small
// enough that a wild file is refused instead of read into memory.
constexpr size_t kMaxWorkStateBytes = 64u << 20;
constexpr size_t kCaseLengthFieldSize = 4;

bool headFits(const RRecordFileHead& head, size_t fileSize) {
    return head.Count_u32 == 1 && head.Size_u32 == fileSize;
}

// The case's own length must end where the file does, and the case must use
// every byte of it: a count or string that overruns was already refused by the
// decoder, one that stops short of the length is refused here.
bool caseFillsFile(std::span<const uint8_t> encoded, const viewers::RPreviewCaseInfo& decoded) {
    common::ByteReader r{encoded};
    const uint32_t length = r.u32();
    return !r.failed() && length == encoded.size() &&
           length == kCaseLengthFieldSize + viewers::GetEncodeCaseInfoSize(decoded);
}

}  // namespace

std::vector<uint8_t> encodeWorkStateFile(const RWorkState& state) {
    RecordFileWriter file{static_cast<uint32_t>(state.CycleKind_n32)};
    viewers::EncodeCaseInfo(state.Case_r, file.records());
    file.countRecord();
    return file.finish();
}

std::optional<RWorkState> decodeWorkStateFile(std::span<const uint8_t> file) {
    const auto head = RRecordFileHead::read(file);
    if (!head || !headFits(*head, file.size())) return std::nullopt;
    const auto encoded = file.subspan(kRecordFileHeadSize);
    auto decoded = viewers::DecodeCaseInfoData(encoded);
    if (!decoded || !caseFillsFile(encoded, *decoded)) return std::nullopt;
    return RWorkState{static_cast<int32_t>(head->Value_u32), std::move(*decoded)};
}

WorkStateFiles::WorkStateFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool WorkStateFiles::save(std::span<const uint8_t> image) {
    if (!common::writeRecordFile(bakFile(), image, log_)) return false;
    std::error_code error;
    if (std::filesystem::exists(mainFile(), error)) {
        // Rename replaces Old in one step: there is always an Old or a fresh one.
        std::filesystem::rename(mainFile(), oldFile(), error);
        if (error)
            log_.warn("%s: cannot keep as %s: %s", mainFile().c_str(), oldFile().c_str(),
                      error.message().c_str());
    }
    return common::writeRecordFile(mainFile(), image, log_);
}

WorkStateLoad WorkStateFiles::load() {
    if (auto state = readCopy(mainFile())) return {EWorkStateCopy::Main, std::move(state)};
    const std::pair<EWorkStateCopy, std::filesystem::path> backups[] = {
        {EWorkStateCopy::Bak, bakFile()},
        {EWorkStateCopy::Old, oldFile()},
    };
    for (const auto& [copy, file] : backups) {
        if (auto state = readCopy(file)) {
            log_.warn("%s: missing or damaged, restored from %s", mainFile().c_str(), file.c_str());
            repairMain(file);
            return {copy, std::move(state)};
        }
    }
    if (const int error = platform::removeFile(mainFile()); error != 0)
        log_.warn("%s: cannot remove: %s", mainFile().c_str(), platform::errorText(error).c_str());
    return {};
}

std::optional<RWorkState> WorkStateFiles::readCopy(const std::filesystem::path& file) const {
    const auto bytes = common::readRecordFile(file, kMaxWorkStateBytes, log_);
    if (!bytes) return std::nullopt;
    auto state = decodeWorkStateFile(*bytes);
    if (!state) log_.warn("%s: %zu bytes do not hold one whole work state", file.c_str(), bytes->size());
    return state;
}

void WorkStateFiles::repairMain(const std::filesystem::path& from) {
    const auto bytes = common::readRecordFile(from, kMaxWorkStateBytes, log_);
    if (bytes) common::writeRecordFile(mainFile(), *bytes, log_);
}
