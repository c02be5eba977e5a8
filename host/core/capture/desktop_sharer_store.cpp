/*
 * Converts the sharers' settings to and from record-file bytes and holds the loaded copy in file_.
 * Load fills file_ and decides damaged_; Find reads that copy. Modify and Add each edit a copy of
 * file_ and hand it to write, which puts it on disk first and only then makes it the current one.
 * Load has to run before any edit, because until then the list is empty and an edit would be
 * written from that empty list.
 */
#include "host/core/capture/desktop_sharer_store.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/record_store.h"
#include "platform/log.h"

namespace {

const platform::Log gLog("sharers");

// Far above any wall's sharers; a bigger file is not ours.
constexpr size_t kMaxFileBytes = 16u << 20;

// Field order and widths are the file format: 8 + 1 + 1 + 2 + 4 + 8 = 24 bytes. readHead must take
// the same fields in the same order.
void writeHead(common::ByteWriter& w, const RDesktopSharer_Info_Head& h) {
    w.u64(h.ID_u64);
    w.u8(h.Developer_u8);
    w.u8(h.CtrlOS_u8);
    w.u16(h.Idle_u16);
    w.u32(h.DtIP_u32);
    w.u64(h.Context_u64);
}

RDesktopSharer_Info_Head readHead(common::ByteReader& r) {
    RDesktopSharer_Info_Head h;
    h.ID_u64 = r.u64();
    h.Developer_u8 = r.u8();
    h.CtrlOS_u8 = r.u8();
    h.Idle_u16 = r.u16();
    h.DtIP_u32 = r.u32();
    h.Context_u64 = r.u64();
    return h;
}

}  // namespace

std::vector<uint8_t> encodeDesktopSharerFile(const RDesktopSharerFile& file) {
    RecordFileWriter out(file.StopEditTimes_MouseStatic_u32);
    for (const auto& s : file.List) {
        writeHead(out.records(), s.Head_r);
        // decodeDesktopSharerFile reads the four texts in this same order; nothing in the bytes
        // tells them apart, so a swap on one side would mix up the fields.
        for (const std::u16string* text : {&s.ID_pc16, &s.Name_pc16, &s.Alias_pc16, &s.AlarmContent_pc16})
            writeCountedString(out.records(), *text);
        out.countRecord();
    }
    return out.finish();
}

std::optional<RDesktopSharerFile> decodeDesktopSharerFile(std::span<const uint8_t> bytes) {
    const auto head = RRecordFileHead::read(bytes);
    if (!head) return std::nullopt;
    RDesktopSharerFile file;
    file.StopEditTimes_MouseStatic_u32 = head->Value_u32;
    common::ByteReader r(bytes.subspan(kRecordFileHeadSize, head->Size_u32 - kRecordFileHeadSize));
    for (uint32_t i = 0; i < head->Count_u32; ++i) {
        RDesktopSharer_Info s;
        s.Head_r = readHead(r);
        for (std::u16string* text : {&s.ID_pc16, &s.Name_pc16, &s.Alias_pc16, &s.AlarmContent_pc16}) {
            auto t = readCountedString(r);
            if (!t) return std::nullopt;
            *text = std::move(*t);
        }
        // Checked per record, so a count larger than the bytes can supply ends the loop early
        // instead of filling the list with blank sharers.
        if (r.failed()) return std::nullopt;
        file.List.push_back(std::move(s));
    }
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return file;
}

TDesktopSharerStore::TDesktopSharerStore(std::filesystem::path file) : path_(std::move(file)) {}

bool TDesktopSharerStore::Load() {
    // Cleared first, so a reload that fails leaves an empty list and not the settings of the load
    // before.
    file_ = {};
    damaged_ = false;
    const auto bytes = common::readRecordFile(path_, kMaxFileBytes, gLog);
    if (!bytes) {
        std::error_code ec;
        // No bytes can mean no file or an unreadable one; a file that is there counts as damaged,
        // which makes write refuse to replace it.
        damaged_ = std::filesystem::exists(path_, ec);
        return !damaged_;
    }
    auto decoded = decodeDesktopSharerFile(*bytes);
    if (!decoded) {
        damaged_ = true;
        gLog.warn("%s is damaged: kept as it is, no sharer settings until it is replaced", path_.c_str());
        return false;
    }
    file_ = std::move(*decoded);
    return true;
}

// The result points into file_.List, so don't keep it across a Load, Modify or Add.
const RDesktopSharer_Info* TDesktopSharerStore::Find(const std::u16string& id) const {
    const auto it = std::find_if(file_.List.begin(), file_.List.end(),
                                 [&](const RDesktopSharer_Info& s) { return s.ID_pc16 == id; });
    return it == file_.List.end() ? nullptr : &*it;
}

bool TDesktopSharerStore::write(const RDesktopSharerFile& next) {
    if (damaged_) {
        gLog.warnEvery(std::chrono::seconds(30), "%s is damaged: not replaced", path_.c_str());
        return false;
    }
    if (!common::writeRecordFile(path_, encodeDesktopSharerFile(next), gLog)) return false;
    file_ = next;
    return true;
}

bool TDesktopSharerStore::Modify(const std::u16string& id, const std::u16string& alias,
                                 const std::u16string& alarmContent, uint8_t ctrlOS, uint32_t stopEditTime) {
    if (id.empty() || !Find(id)) return false;
    RDesktopSharerFile next = file_;
    // No break after a match: decoding does not reject repeated IDs, and every record with this ID
    // gets the same settings.
    for (auto& s : next.List) {
        if (s.ID_pc16 != id) continue;
        s.Alias_pc16 = alias;
        s.AlarmContent_pc16 = alarmContent;
        s.Head_r.CtrlOS_u8 = ctrlOS;
    }
    next.StopEditTimes_MouseStatic_u32 = stopEditTime;
    return write(next);
}

bool TDesktopSharerStore::Add(const RDesktopSharer_Info& sharer) {
    if (sharer.ID_pc16.empty() || Find(sharer.ID_pc16)) return false;
    RDesktopSharerFile next = file_;
    next.List.push_back(sharer);
    return write(next);
}
