/*
 * Turns edits of the source lists into byte messages and sends them to the current host. A message
 * begins as head and login id, takes its fields in a fixed order, and gets its size last. The
 * TSourceEdits methods settle the host and the input first, then build, then send; the case
 * deletes go through a callback instead. The last stop-edit time is kept between calls, to tell a
 * changed sharer edit from an unchanged one.
 */
#include "console/multi/sources/source_edits.h"

#include "common/base/message.h"

namespace console {

namespace {

// Head and login id; the caller writes the rest and patches the size.
common::ByteWriter command(uint16_t sender, uint16_t subType, uint64_t loginId, uint8_t kind = 0, int16_t value = 0,
                           uint8_t ack = 0) {
    RMessageHead_Head head = makeHead(kMainCommand, subType, sender, kComponentControlServer);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value;
    head.ACK_b8 = ack;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    return w;
}

std::vector<uint8_t> finish(common::ByteWriter& w) {
    // The size covers head, login id and body, so this has to follow the last write.
    w.patchU32(4, uint32_t(w.size()));
    return w.take();
}

}  // namespace

bool deleteSelectedCase(const DeletePreviewCase& deleteCase, std::optional<uint64_t> selected) {
    if (!deleteCase || !selected) return false;
    deleteCase(*selected);
    return true;
}

// The count only decides whether anything is sent; it does not travel with the command.
bool deleteAllCases(const DeletePreviewCase& deleteCase, size_t itemCount) {
    if (!deleteCase || itemCount == 0) return false;
    deleteCase(~uint64_t(0));
    return true;
}

// Compared at 64 bits, before any narrowing: 32767 passes, while 32768 would turn into -32768 in
// the signed 16-bit field.
bool stopEditTimeTaken(int64_t seconds) { return seconds >= kMinStopEditTime && seconds <= kMaxStopEditTime; }

std::optional<std::vector<uint8_t>> addWebSiteMessage(uint64_t loginId, const RWebSiteEdit& edit, uint16_t sender) {
    // Only the site is required; an empty name still goes out as a counted string.
    if (edit.Site_s16.empty()) return std::nullopt;
    auto w = command(sender, kSubAddWebSite, loginId, 0, edit.SmartAddress_b8 ? 1 : 0);
    w.u8(edit.Browser_u8);
    writeCountedString(w, edit.Name_s16);
    writeCountedString(w, edit.Site_s16);
    // The logon texts and the update time are written whether or not their flags are set, so the
    // field order stays the same.
    w.u8(edit.AutoLogon_b8 ? 1 : 0);
    writeCountedString(w, edit.UserName_s16);
    writeCountedString(w, edit.Password_s16);
    w.u8(edit.TimedUpdate_b8 ? 1 : 0);
    w.u32(uint32_t(edit.UpdateTime_n32));
    return finish(w);
}

std::optional<std::vector<uint8_t>> addAppMessage(uint64_t loginId, const std::u16string& name,
                                                  const std::u16string& program, const std::u16string& commandLine,
                                                  uint16_t sender) {
    if (program.empty()) return std::nullopt;
    auto w = command(sender, kSubAddApp, loginId);
    for (const auto* text : {&name, &program, &commandLine}) writeCountedString(w, *text);
    return finish(w);
}

std::vector<uint8_t> deleteListItemMessage(uint16_t subType, uint64_t loginId, int32_t index, uint16_t sender) {
    // The mask keeps the low 16 bits: 3 stays 3, and -1 becomes 0xFFFF, which is -1 again as
    // int16_t.
    auto w = command(sender, subType, loginId, 0, int16_t(index & 0xFFFF));
    return finish(w);
}

std::vector<uint8_t> modifySharerMessage(uint64_t loginId, const RSharerRecord& sharer, const std::u16string& alias,
                                         uint8_t os, uint32_t stopEditTime, uint16_t sender) {
    // The OS kind and the stop-edit time ride in the head, not the body; this is the one command
    // here that sets the ACK byte.
    auto w = command(sender, kSubModifySharer, loginId, os, int16_t(stopEditTime & 0xFFFF), 1);
    writeCountedString(w, sharer.ID_s16);
    writeCountedString(w, alias);
    // The edit does not touch the alarm text, so it goes back as the record has it.
    writeCountedString(w, sharer.AlarmContent_s16);
    return finish(w);
}

// An unset callback, no current host and a logged-out host all give null, so callers need a single
// check.
PZRPWInfo TSourceEdits::loggedHost() const {
    PZRPWInfo host = links_.currentHost ? links_.currentHost() : nullptr;
    if (!host || !host->Logined_b8) return nullptr;
    return host;
}

bool TSourceEdits::send(const PZRPWInfo& host, const std::vector<uint8_t>& message) {
    // Success means the link reported exactly the message's length; any other result, or no link,
    // is false.
    return links_.send && links_.send(host, message) == int64_t(message.size());
}

bool TSourceEdits::AddWebSite(const RWebSiteEdit& edit) {
    // With webSiteWhileLoggedOut set, the current host is taken without the login check; otherwise
    // it must be logged in.
    const auto host = links_.webSiteWhileLoggedOut && links_.currentHost ? links_.currentHost() : loggedHost();
    if (!host) return false;
    const auto m = addWebSiteMessage(host->LoginID_u64, edit, links_.sender);
    return m && send(host, *m);
}

bool TSourceEdits::DeleteWebSite(std::optional<int32_t> selected) {
    const auto host = loggedHost();
    if (!host || !selected) return false;
    return send(host, deleteListItemMessage(kSubDeleteWebSite, host->LoginID_u64, *selected, links_.sender));
}

bool TSourceEdits::DeleteAllWebSites(size_t itemCount) {
    const auto host = loggedHost();
    if (!host || itemCount == 0) return false;
    return send(host, deleteListItemMessage(kSubDeleteWebSite, host->LoginID_u64, -1, links_.sender));
}

bool TSourceEdits::AddApp(std::u16string& name, std::u16string& program, std::u16string& commandLine) {
    const auto host = loggedHost();
    if (!host) return false;
    const auto m = addAppMessage(host->LoginID_u64, name, program, commandLine, links_.sender);
    // On a refused build or a failed send the three texts stay as they were, so the input is not
    // lost.
    if (!m || !send(host, *m)) return false;
    name.clear();
    program.clear();
    commandLine.clear();
    return true;
}

bool TSourceEdits::DeleteApp(std::optional<int32_t> selected) {
    const auto host = loggedHost();
    if (!host || !selected) return false;
    return send(host, deleteListItemMessage(kSubDeleteApp, host->LoginID_u64, *selected, links_.sender));
}

bool TSourceEdits::DeleteAllApps(size_t itemCount) {
    const auto host = loggedHost();
    if (!host || itemCount == 0) return false;
    return send(host, deleteListItemMessage(kSubDeleteApp, host->LoginID_u64, -1, links_.sender));
}

bool TSourceEdits::ModifySharer(const RSharerRecord* selected, const std::u16string& alias, uint8_t os,
                                int32_t stopEditTime) {
    const auto host = loggedHost();
    // The range check comes before the casts to uint32_t below, where a negative time would become
    // a huge one.
    if (!host || alias.empty() || !selected || !stopEditTimeTaken(stopEditTime)) return false;
    // All three must match to count as unchanged: with 30 stored, 30 and the same alias and OS
    // sends nothing, while 45 alone is enough to send.
    const bool unchanged = uint32_t(stopEditTime) == StopEditTimes_MouseStatic_u32m && selected->Alias_s16 == alias &&
                           os == selected->CtrlOS_u8;
    if (unchanged) return false;
    StopEditTimes_MouseStatic_u32m = uint32_t(stopEditTime);
    return send(host, modifySharerMessage(host->LoginID_u64, *selected, alias, os, StopEditTimes_MouseStatic_u32m, links_.sender));
}

}  // namespace console
