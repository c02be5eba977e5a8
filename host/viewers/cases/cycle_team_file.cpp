#include "host/viewers/cases/cycle_team_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "common/base/message.h"
#include "common/base/record_store.h"
#include "platform/files.h"

namespace viewers {
namespace {

// A team of 65535 items with long texts stays far below this.
constexpr size_t kMaxTeamFileBytes = 64u << 20;

size_t itemCount(const RViewerCycleTeam& team) { return std::min(team.Items_t.size(), kMaxCycleTeamItems); }

size_t itemSize(const RViewerCycleTeam_ItemInfo& item) {
    return kCycleTeamItemHeadSize + countedStringSize(item.Host_pc16) + countedStringSize(item.Name_pc16);
}

void writeItemHead(common::ByteWriter& w, const RViewerCycleTeam_ItemHead& h) {
    w.u8(h.PlayKind_r.DevKind_u8);
    w.u8(h.PlayKind_r.MainKind_u8);
    w.u16(h.PlayKind_r.SubKind_u16);
    w.u32(h.PlaySeconds_u32);
    w.u16(h.Port_u16);
    w.u8(h.Volume_u8);
    w.u8(h.Sound_b8 ? 1 : 0);
    w.u8(h.Idle_u8);
    w.u8(h.BakBool_b8 ? 1 : 0);
    w.u16(h.BakValue_u16);
    w.fixedUtf16(h.User_r.UserName_ac16, kUserCheckCharacters);
    w.fixedUtf16(h.User_r.Password_ac16, kUserCheckCharacters);
}

RViewerCycleTeam_ItemHead readItemHead(common::ByteReader& r) {
    RViewerCycleTeam_ItemHead h;
    h.PlayKind_r.DevKind_u8 = r.u8();
    h.PlayKind_r.MainKind_u8 = r.u8();
    h.PlayKind_r.SubKind_u16 = r.u16();
    h.PlaySeconds_u32 = r.u32();
    h.Port_u16 = r.u16();
    h.Volume_u8 = r.u8();
    h.Sound_b8 = r.u8() != 0;
    h.Idle_u8 = r.u8();
    h.BakBool_b8 = r.u8() != 0;
    h.BakValue_u16 = r.u16();
    h.User_r.UserName_ac16 = r.fixedUtf16(kUserCheckCharacters);
    h.User_r.Password_ac16 = r.fixedUtf16(kUserCheckCharacters);
    return h;
}

std::optional<RViewerCycleTeam_ItemInfo> readItem(common::ByteReader& r) {
    RViewerCycleTeam_ItemInfo item;
    item.Head_r = readItemHead(r);
    auto host = readCountedString(r);
    auto name = readCountedString(r);
    if (!host || !name || r.failed()) return std::nullopt;
    item.Host_pc16 = std::move(*host);
    item.Name_pc16 = std::move(*name);
    return item;
}

void writeTeam(common::ByteWriter& w, const RViewerCycleTeam& team) {
    w.u32(kCycleTeamMagic);
    w.u32(static_cast<uint32_t>(GetSize_EncodeTeam(team)));
    w.u64(team.TeamID_u64);
    w.u16(static_cast<uint16_t>(itemCount(team)));
    w.u16(team.ViewerCount_u16);
    w.u32(0);
    writeCountedString(w, team.TeamName_pc16);
    for (size_t i = 0; i < itemCount(team); ++i) {
        const auto& item = team.Items_t[i];
        writeItemHead(w, item.Head_r);
        writeCountedString(w, item.Host_pc16);
        writeCountedString(w, item.Name_pc16);
    }
}

std::string fileName(const std::filesystem::path& path) { return path.string(); }

std::optional<RViewerCycleTeam> decodeTeamFile(const std::filesystem::path& path, const platform::Log& log) {
    const auto bytes = common::readRecordFile(path, kMaxTeamFileBytes, log);
    if (!bytes) return std::nullopt;
    auto team = Decode_TeamData(*bytes);
    if (!team) log.warn("%s: %zu bytes, not a whole team; dropped", fileName(path).c_str(), bytes->size());
    return team;
}

}  // namespace

size_t GetSize_EncodeTeam(const RViewerCycleTeam& team) {
    size_t size = kCycleTeamHeadSize + countedStringSize(team.TeamName_pc16);
    for (size_t i = 0; i < itemCount(team); ++i) size += itemSize(team.Items_t[i]);
    return size;
}

size_t Encode_Team(const RViewerCycleTeam& team, std::span<uint8_t> buf) {
    const size_t size = GetSize_EncodeTeam(team);
    if (buf.size() <= kCycleTeamHeadSize || buf.size() < size) return 0;
    const auto bytes = encodeTeam(team);
    std::memcpy(buf.data(), bytes.data(), bytes.size());
    return bytes.size();
}

std::vector<uint8_t> encodeTeam(const RViewerCycleTeam& team) {
    common::ByteWriter w;
    writeTeam(w, team);
    return w.take();
}

std::optional<RViewerCycleTeam> Decode_TeamData(std::span<const uint8_t> data) {
    common::ByteReader r{data};
    if (r.u32() != kCycleTeamMagic || r.u32() != data.size() || r.failed()) return std::nullopt;
    RViewerCycleTeam team;
    team.TeamID_u64 = r.u64();
    const uint16_t count = r.u16();
    team.ViewerCount_u16 = r.u16();
    r.skip(4);
    auto name = readCountedString(r);
    if (!name) return std::nullopt;
    team.TeamName_pc16 = std::move(*name);
    // Checked before anything is reserved, so a damaged count cannot ask for
    // more memory than the record holds.
    if (size_t{count} * kCycleTeamItemHeadSize > r.remaining()) return std::nullopt;
    team.Items_t.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto item = readItem(r);
        if (!item) return std::nullopt;
        team.Items_t.push_back(std::move(*item));
    }
    return team;
}

std::filesystem::path cycleTeamFile(const std::filesystem::path& teamDir, uint64_t teamId) {
    return teamDir / (std::to_string(teamId) + ".ifm");
}

std::vector<RViewerCycleTeam> loadCycleTeams(const std::filesystem::path& teamDir, const platform::Log& log) {
    std::vector<RViewerCycleTeam> teams;
    std::error_code ec;
    for (std::filesystem::directory_iterator it{teamDir, ec}, end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (path.extension() != ".ifm" || !it->is_regular_file(ec)) continue;
        if (auto team = decodeTeamFile(path, log)) teams.push_back(std::move(*team));
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        log.warn("%s: cannot list the team files: %s", fileName(teamDir).c_str(), ec.message().c_str());
    // The folder's order is the file system's; consoles get the teams in a
    // stable order instead.
    std::sort(teams.begin(), teams.end(),
              [](const auto& a, const auto& b) { return a.TeamID_u64 < b.TeamID_u64; });
    return teams;
}

std::optional<RViewerCycleTeam> loadCycleTeam(const std::filesystem::path& teamDir, uint64_t teamId,
                                              const platform::Log& log) {
    return decodeTeamFile(cycleTeamFile(teamDir, teamId), log);
}

bool saveCycleTeam(const std::filesystem::path& teamDir, const RViewerCycleTeam& team,
                   const platform::Log& log) {
    const auto path = cycleTeamFile(teamDir, team.TeamID_u64);
    std::vector<uint8_t> bytes(GetSize_EncodeTeam(team));
    if (Encode_Team(team, bytes) != bytes.size()) {
        log.warn("%s: the team does not encode, kept as it was", fileName(path).c_str());
        return false;
    }
    // The file is replaced whole or not at all: on a failed write the team
    // stored before is still the one on disk.
    return common::writeRecordFile(path, bytes, log);
}

bool deleteCycleTeamFile(const std::filesystem::path& teamDir, uint64_t teamId, const platform::Log& log) {
    const auto path = cycleTeamFile(teamDir, teamId);
    if (const int error = platform::removeFile(path); error != 0) {
        log.warn("%s: cannot remove: %s", fileName(path).c_str(), platform::errorText(error).c_str());
        return false;
    }
    return true;
}

}  // namespace viewers
