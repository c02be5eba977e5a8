#include "console/multi/host_list_file.h"

#include <optional>

#include "common/base/message.h"

namespace console {
namespace {

// Not common's readCountedString: files of earlier consoles carry odd and
// short lengths, which must read as absent strings rather than end the file.
std::optional<std::u16string> readEntryString(common::ByteReader& r) {
    if (r.remaining() < 2) return std::nullopt;
    const uint16_t length = r.u16();
    if (length > r.remaining()) return std::nullopt;
    const auto bytes = r.bytes(length);
    std::u16string text;
    if (length <= 2) return text;
    const size_t characters = (length - 2) / 2;
    for (size_t i = 0; i < characters; ++i) {
        const char16_t c = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

std::optional<PZRPWInfo> readEntry(common::ByteReader& r) {
    auto host = std::make_shared<RZRPWInfo>();
    host->Head_r = RZRPWInfo_Head::read(r);
    for (auto* field : {&host->Addr_pc16, &host->MAC_pc16, &host->Name_pc16, &host->UserName_pc16,
                        &host->Password_pc16}) {
        auto text = readEntryString(r);
        if (!text) return std::nullopt;
        *field = std::move(*text);
    }
    return host;
}

}  // namespace

HostListRead decodeHostList(std::span<const uint8_t> file) {
    HostListRead out;
    const auto head = RRecordFileHead::read(file);
    // The common head check lets a file run on past its size field; this
    // file's size must match exactly, or it is not what was saved.
    if (!head || file.size() <= kRecordFileHeadSize || head->Size_u32 != file.size()) return out;
    out.status = HostListRead::Status::Read;
    common::ByteReader r(file.subspan(kRecordFileHeadSize));
    for (uint32_t i = 0; i < head->Count_u32 && r.remaining() > kZRPWInfoHeadSize; ++i) {
        auto host = readEntry(r);
        if (!host) {
            out.cut = true;
            break;
        }
        (*host)->Index_n32 = static_cast<int32_t>(out.hosts.size());
        out.hosts.push_back(std::move(*host));
    }
    // Bytes left of an entry too short to read are a cut entry as well.
    if (out.hosts.size() < head->Count_u32 && r.remaining() > 0) out.cut = true;
    return out;
}

std::vector<uint8_t> encodeHostList(std::span<const PZRPWInfo> hosts, const StoredPassword& password) {
    RecordFileWriter file;
    for (const auto& host : hosts) {
        auto& w = file.records();
        host->Head_r.writeTo(w);
        for (const auto* text : {&host->Addr_pc16, &host->MAC_pc16, &host->Name_pc16, &host->UserName_pc16})
            writeCountedString(w, *text);
        writeCountedString(w, password(*host));
        file.countRecord();
    }
    return file.finish();
}

}  // namespace console
