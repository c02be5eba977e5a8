#include "host/contents/video_device_records.h"

#include <algorithm>
#include <cstring>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace contents {
namespace {

struct ProtocolRow {
    std::u16string_view name;
    std::array<uint16_t, 3> kinds;  // the first is the kind given for the index
    size_t kindCount;
};

constexpr ProtocolRow kProtocols[kProtocolCount] = {
    {u"ONVIF_G711A", {0}, 1}, {u"ONVIF_G711U", {1}, 1}, {u"ONVIF_Ex", {2}, 1},
    {u"RTSP", {3}, 1},        {u"HIK_H264", {50, 51, 52}, 3}, {u"HIK_H265", {53, 54}, 2},
    {u"DH_DEV", {100}, 1},    {u"HIK_DEV_Old", {101}, 1},
};

const ProtocolRow* rowAt(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < kProtocolCount ? &kProtocols[index] : nullptr;
}

int32_t indexOfKind(uint16_t kind) {
    for (size_t i = 0; i < kProtocolCount; ++i) {
        const auto& r = kProtocols[i];
        if (std::find(r.kinds.begin(), r.kinds.begin() + r.kindCount, kind) != r.kinds.begin() + r.kindCount)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t indexOfName(std::u16string_view name) {
    for (size_t i = 0; i < kProtocolCount; ++i)
        if (kProtocols[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Each string of a record, in order; false once one could not be read whole.
bool readStrings(common::ByteReader& r, std::initializer_list<std::u16string*> into) {
    for (std::u16string* s : into) {
        auto text = readCountedString(r);
        if (!text) return false;
        *s = std::move(*text);
    }
    return !r.failed();
}

std::optional<RVideoDevice_Head> readDeviceHead(common::ByteReader& r) {
    if (r.remaining() < kVideoDeviceHeadSize) return std::nullopt;
    RVideoDevice_Head h;
    h.Sign_n32 = r.i32();
    h.IPValue_u32 = r.u32();
    h.Port_u16 = r.u16();
    h.DeviceKind_e16 = r.u16();
    h.ChannelNodeCount_u16 = r.u16();
    h.Online_b8 = r.u8();
    h.Idle_u8 = r.u8();
    h.DeviceID_u64 = r.u64();
    return h;
}

void writeDeviceHead(common::ByteWriter& w, const RVideoDevice_Head& h, uint16_t channels) {
    w.i32(h.Sign_n32);
    w.u32(h.IPValue_u32);
    w.u16(h.Port_u16);
    w.u16(h.DeviceKind_e16);
    w.u16(channels);
    w.u8(h.Online_b8);
    w.u8(h.Idle_u8);
    w.u64(h.DeviceID_u64);
}

std::unique_ptr<RVideoDevice_Channel> readChannel(common::ByteReader& r, RVideoDevice* device) {
    if (r.remaining() < kChannelHeadSize) return nullptr;
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = r.u64();
    c->Head_r.Channel_u16 = r.u16();
    c->Head_r.CameraKind_u8 = r.u8();
    c->Head_r.Idle_u8 = r.u8();
    c->Head_r.Idle_u32 = r.u32();
    if (!readStrings(r, {&c->Name_pc16, &c->URL_Main_pc16, &c->URL_Sub_pc16})) return nullptr;
    c->VideoDevice_pr = device;
    return c;
}

std::unique_ptr<RVideoDevice> readDevice(common::ByteReader& r) {
    const auto head = readDeviceHead(r);
    if (!head || head->Sign_n32 != kVideoDeviceSign) return nullptr;
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r = *head;
    d->Head_r.Online_b8 = 0;
    if (!readStrings(r, {&d->Name_pc16, &d->Host_pc16, &d->Mask_pc16, &d->Gateway_pc16, &d->URL_pc16,
                         &d->UserName_pc16, &d->Password_pc16}))
        return nullptr;
    for (uint16_t i = 0; i < head->ChannelNodeCount_u16; ++i) {
        auto c = readChannel(r, d.get());
        if (!c) return nullptr;
        d->Channels_pr.push_back(std::move(c));
    }
    return d;
}

std::unique_ptr<RVideoDevice_Online> readOnline(common::ByteReader& r) {
    if (r.remaining() < kOnlineHeadSize) return nullptr;
    auto d = std::make_unique<RVideoDevice_Online>();
    auto& h = d->Head_r;
    h.Sign_n32 = r.u32();
    h.DeviceKind_e16 = r.u16();
    h.Idle_u16 = r.u16();
    h.Idle_u32 = r.u32();
    h.ChannelCount_u16 = r.u16();
    h.Port_u16 = r.u16();
    h.IPValue_u32 = r.u32();
    if (!readStrings(r, {&d->Host_pc16, &d->URL_pc16, &d->Mask_pc16, &d->Gateway_pc16, &d->MAC_Addr_pc16}))
        return nullptr;
    if (r.remaining() < 2) return nullptr;
    const uint16_t urls = r.u16();
    for (uint16_t i = 0; i < urls; ++i) {
        if (r.remaining() < 8) return nullptr;
        RVideoDevice_ChanelURL u;
        u.Channel_u16 = r.u16();
        u.Idle_u16 = r.u16();
        u.Idle_u32 = r.u32();
        if (!readStrings(r, {&u.URL_Main_pc16, &u.URL_Sub_pc16})) return nullptr;
        d->ChanelURLs_pr.push_back(std::move(u));
    }
    return d;
}

enum class Rest { Refused, Ignored };

template <typename List, typename Read>
std::optional<List> readAll(uint32_t count, std::span<const uint8_t> body, Read read, Rest rest) {
    if (count == 0 || body.size() <= kVideoDeviceHeadSize) return std::nullopt;
    common::ByteReader r(body);
    List list;
    for (uint32_t i = 0; i < count; ++i) {
        auto record = read(r);
        if (!record) return std::nullopt;
        list.push_back(std::move(record));
    }
    if (rest == Rest::Refused && r.remaining() != 0) return std::nullopt;
    return list;
}

}  // namespace

uint64_t RDeviceState::DeviceID_u64() const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | Bytes_au8[static_cast<size_t>(i)];
    return v;
}

std::u16string GetProtocolName_ByProtocolIndex(int32_t index) {
    const ProtocolRow* r = rowAt(index);
    return r ? std::u16string(r->name) : std::u16string();
}
std::u16string GetProtocolName_ByDeviceKind(uint16_t kind) { return GetProtocolName_ByProtocolIndex(indexOfKind(kind)); }
int32_t GetProtocolIndex_ByProtocolName(std::u16string_view name) { return indexOfName(name); }
int32_t GetProtocolIndex_ByDeviceKind(uint16_t kind) { return indexOfKind(kind); }
uint16_t GetDeviceKind_ByProtocolIndex(int32_t index) {
    const ProtocolRow* r = rowAt(index);
    return r ? r->kinds[0] : kUnknownDeviceKind;
}
uint16_t GetDeviceKind_ByProtocolName(std::u16string_view name) {
    return GetDeviceKind_ByProtocolIndex(indexOfName(name));
}

std::optional<VideoDeviceList> DecodeDeviceData_VideoDevice_Local(uint32_t count, std::span<const uint8_t> body) {
    // Bytes after the devices it announces mean a list that is not what it
    // says: taken, the consoles' and the host's lists would differ.
    return readAll<VideoDeviceList>(count, body, readDevice, Rest::Refused);
}

std::optional<OnlineDeviceList> DecodeOnlineDeviceData_FromCWP(uint32_t count, std::span<const uint8_t> body) {
    return readAll<OnlineDeviceList>(count, body, readOnline, Rest::Ignored);
}

std::optional<DeviceStateList> DecodeLocalDeviceStateData_FromCWP(int64_t count, std::span<const uint8_t> body) {
    if (count <= 0 || body.empty() || body.size() != static_cast<uint64_t>(count) * kDeviceStateSize)
        return std::nullopt;
    DeviceStateList list(static_cast<size_t>(count));
    for (size_t i = 0; i < list.size(); ++i)
        std::memcpy(list[i].Bytes_au8.data(), body.data() + i * kDeviceStateSize, kDeviceStateSize);
    return list;
}

std::u16string clearPassword(const RVideoDevice& device, const void*) { return device.Password_pc16; }

std::vector<uint8_t> EncodeDeviceBody(const VideoDeviceList& list, PasswordForm passwordOf, const void* context) {
    common::ByteWriter w;
    for (const auto& d : list) {
        writeDeviceHead(w, d->Head_r, static_cast<uint16_t>(d->Channels_pr.size()));
        for (const std::u16string* s : {&d->Name_pc16, &d->Host_pc16, &d->Mask_pc16, &d->Gateway_pc16,
                                        &d->URL_pc16, &d->UserName_pc16})
            writeCountedString(w, *s);
        writeCountedString(w, passwordOf(*d, context));
        for (const auto& c : d->Channels_pr) {
            w.u64(c->Head_r.DeviceID_u64);
            w.u16(c->Head_r.Channel_u16);
            w.u8(c->Head_r.CameraKind_u8);
            w.u8(c->Head_r.Idle_u8);
            w.u32(c->Head_r.Idle_u32);
            writeCountedString(w, c->Name_pc16);
            writeCountedString(w, c->URL_Main_pc16);
            writeCountedString(w, c->URL_Sub_pc16);
        }
    }
    return w.take();
}

std::vector<uint8_t> EncodeOnlineBody(const OnlineDeviceList& list) {
    common::ByteWriter w;
    for (const auto& d : list) {
        const auto& h = d->Head_r;
        w.u32(h.Sign_n32);
        w.u16(h.DeviceKind_e16);
        w.u16(h.Idle_u16);
        w.u32(h.Idle_u32);
        w.u16(h.ChannelCount_u16);
        w.u16(h.Port_u16);
        w.u32(h.IPValue_u32);
        for (const std::u16string* s : {&d->Host_pc16, &d->URL_pc16, &d->Mask_pc16, &d->Gateway_pc16, &d->MAC_Addr_pc16})
            writeCountedString(w, *s);
        w.u16(static_cast<uint16_t>(d->ChanelURLs_pr.size()));
        for (const auto& u : d->ChanelURLs_pr) {
            w.u16(u.Channel_u16);
            w.u16(0);
            w.u32(0);
            writeCountedString(w, u.URL_Main_pc16);
            writeCountedString(w, u.URL_Sub_pc16);
        }
    }
    return w.take();
}

std::unique_ptr<RVideoDevice> CopyVideoDevice(const RVideoDevice* device) {
    if (!device || device->Head_r.Sign_n32 != kVideoDeviceSign) return nullptr;
    auto copy = std::make_unique<RVideoDevice>();
    copy->Head_r = device->Head_r;
    copy->Closed_b8 = device->Closed_b8;
    copy->TimeOut_u8 = device->TimeOut_u8;
    copy->Idle_u16 = device->Idle_u16;
    copy->Name_pc16 = device->Name_pc16;
    copy->Host_pc16 = device->Host_pc16;
    copy->Mask_pc16 = device->Mask_pc16;
    copy->Gateway_pc16 = device->Gateway_pc16;
    copy->URL_pc16 = device->URL_pc16;
    copy->UserName_pc16 = device->UserName_pc16;
    copy->Password_pc16 = device->Password_pc16;
    copy->SealedPassword_ = device->SealedPassword_;
    for (const auto& c : device->Channels_pr) {
        auto cc = std::make_unique<RVideoDevice_Channel>(*c);
        cc->VideoDevice_pr = copy.get();
        copy->Channels_pr.push_back(std::move(cc));
    }
    return copy;
}

std::vector<const RVideoDevice_Online*> GetVideoDevice_NewOnline(const VideoDeviceList& local,
                                                                 const OnlineDeviceList& online) {
    std::vector<const RVideoDevice_Online*> out;
    for (const auto& o : online) {
        const bool known = std::any_of(local.begin(), local.end(), [&](const auto& d) {
            return d->Head_r.IPValue_u32 == o->Head_r.IPValue_u32 && d->Head_r.Port_u16 == o->Head_r.Port_u16;
        });
        if (!known) out.push_back(o.get());
    }
    return out;
}

RVideoDevice_Channel* GetCameraInfo(const VideoDeviceList& local, uint64_t deviceId, uint16_t channel) {
    for (const auto& d : local) {
        if (d->Head_r.DeviceID_u64 != deviceId) continue;
        for (const auto& c : d->Channels_pr)
            if (c->Head_r.Channel_u16 == channel) return c.get();
        return nullptr;
    }
    return nullptr;
}

}  // namespace contents
