// The dispatcher of a ready link: cuts the host's byte stream into messages
// (resynchronising on the sign), keeps the record and the host manager's
// caches current for every host, and hands what the main form must see of
// the current host over as copies.
#include <cstring>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "common/net/tcp_client.h"
#include "console/multi/qdmx_message_manager.h"
#include "platform/messages.h"

namespace console {
namespace {

// Built byte by byte, low byte first, so it works at odd addresses and on a machine of either byte
// order.
uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift; a high byte of 0x80 or more shifted by 24 as an int would
// run into the sign bit.
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Moves the unread bytes to the start of the buffer.
void keepUnread(RZRPWInfo::RDataBuf& b) {
    // Relies on the offset not being past the size. With offset 10 and size 25 the 15 unread bytes
    // move to the front, leaving offset 0 and size 15. The two ranges may overlap, hence memmove.
    const uint32_t unread = b.Size_u32 - b.Offset_u32;
    if (b.Offset_u32 > 0 && unread > 0) std::memmove(b.Buf_pu8.data(), b.Buf_pu8.data() + b.Offset_u32, unread);
    b.Size_u32 = unread;
    b.Offset_u32 = 0;
}

// The bytes each row reads beyond the head.
constexpr size_t kCaseCyclingSize = 26;
constexpr size_t kViewerPlaySize = 47;

}  // namespace

// Reads from the link once, then cuts off as many whole messages as the buffer holds. An
// incomplete one stays at the front of the record's buffer until the next call brings the rest.
void TQDMX_MessageManager::HandleHostRead(const PZRPWInfo& record, TClientSocket_TCP& link) {
    if (!record) return;
    auto& b = record->DataBuf_r;
    if (b.Buf_pu8.size() != kHostBufferSize) return;  // never logged in
    try {
        if (b.Offset_u32 >= b.Size_u32) {
            b.Size_u32 = b.Offset_u32 = 0;
        } else if (b.Offset_u32 > 0) {
            keepUnread(b);
        }
        const int32_t waiting = link.ReceiveLength();
        if (waiting <= 0) return;
        // Room counts from the end of the unread bytes, which were moved to the front above, so a
        // long message gets the whole buffer to complete in.
        const uint32_t room = kHostBufferSize - b.Size_u32;
        const int32_t got =
            link.ReceiveBuf(b.Buf_pu8.data() + b.Size_u32, static_cast<int32_t>(std::min<uint64_t>(room, waiting)));
        if (got > 0) b.Size_u32 += static_cast<uint32_t>(got);
        for (;;) {
            if (b.Size_u32 - b.Offset_u32 < kMessageHeadSize) {
                keepUnread(b);
                return;
            }
            const uint8_t* at = b.Buf_pu8.data() + b.Offset_u32;
            // The size at bytes 4 to 7 counts the head too, so adding it to the offset leads
            // straight to the next message.
            const uint32_t size = u32At(at + 4);
            // Moves on by one byte until sign and size both fit: three stray bytes before a
            // message cost three rounds. The size test also keeps the loop going forward, since a
            // size of 0 would leave the offset where it is.
            if (u16At(at) != kMessageSign || size < kMessageHeadSize) {
                ++b.Offset_u32;
                continue;
            }
            if (size > kHostBufferSize) {
                // It could never complete and would stop the link for good:
                // closing makes the console log in again.
                log_.warn("a host message of %u bytes exceeds the link's buffer; the link closes", size);
                // Emptied before the close, so no leftover of this stream is joined to the first
                // bytes of the next login.
                b.Size_u32 = b.Offset_u32 = 0;
                link.Close();
                return;
            }
            if (uint64_t{b.Offset_u32} + size > b.Size_u32) {
                keepUnread(b);
                return;
            }
            // The span points into the link's buffer, whose bytes move or are overwritten later.
            // Whatever must outlive this call has to be copied.
            dispatch(record, {at, size});
            b.Offset_u32 += size;
        }
    } catch (const std::exception& e) {
        log_.warn("host message: %s", e.what());
    }
}

void TQDMX_MessageManager::postHostMessage(const PZRPWInfo& record, std::span<const uint8_t> message) {
    // Messages of other hosts end here; their caches have been updated by dispatch before this
    // point.
    if (hosts_.ZRPWInfo_Current_prp() != record) return;
    // The posted message is handled later, when the buffer may hold other bytes, so it takes its
    // own copy along with the record it belongs to.
    RHostMessage copy{{message.begin(), message.end()}, record};
    platform::postMessage(hosts_.MainForm(), kMsgConsoleHostMessage, 0, 0, platform::makePayload(std::move(copy)));
}

// In the switch, break passes the message on to the main form if the host is the current one,
// while return ends its handling here.
void TQDMX_MessageManager::dispatch(const PZRPWInfo& record, std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    RZRPWInfo& r = *record;
    const uint16_t sub = head->SubType_e16;
    switch (head->MainType_e8) {
        case kMainSession:
            return;
        case kMainQuery:
            // A negative value means no cycling and sets the kind to 0; otherwise the kind is the
            // low byte, so 258 gives 2. There is no return, so the checks below still apply to
            // this message.
            if (sub == 202) {
                r.CaseCycling_b8 = head->Value_n16 >= 0;
                r.CaseCycleKind_u8 = head->Value_n16 >= 0 ? static_cast<uint8_t>(head->Value_n16 & 0xFF) : 0;
            }
            if (msgDataSlot(sub)) {
                hosts_.UpdateMsgData(r, message);
                break;
            }
            if (sub == 211) {
                // A negative count leaves the stored titles as they are instead of being turned
                // into a huge unsigned number.
                if (head->Value_n32 < 0) return;
                hosts_.UpdateScrollTitles(
                    r, TZRPWManager::DecodeScrollTitlesData(message.subspan(kMessageHeadSize),
                                                            static_cast<uint32_t>(head->Value_n32)));
                return;
            }
            // Too short for the fields that are read from it, so it is dropped before the form can
            // get it.
            if (sub == 213 && message.size() < kViewerPlaySize) return;
            if (sub == 224) {
                if (message.size() < kCaseCyclingSize) return;
                r.CaseCycling_b8 = message[24] != 0;
                r.CaseCycleKind_u8 = message[25];
                // Posted directly, without the test for the current host, so the form hears of
                // cycling on other hosts as well. The payload is the record, updated just above.
                platform::postMessage(hosts_.MainForm(), kMsgConsoleCaseCycling, 0, 0, platform::makePayload(record));
                return;
            }
            if (sub == 320 || sub == 330) {
                // Loaded once, so the test and the call use the same sink even if it is exchanged
                // meanwhile. Without a sink the message is dropped.
                if (const auto sink = clockWeather_.load()) (*sink)(record, message);
                return;
            }
            break;
        case kMainCommand:
            // The colour is kept for every host, and the message then still goes on to the form.
            if (sub == 547) {
                if (head->Head_r.Kind_u8 == 0)
                    r.WallColor_n32 = head->Value_n32;
                else
                    r.ViewerColor_n32 = head->Value_n32;
            }
            break;
        default:
            break;
    }
    postHostMessage(record, message);
}

}  // namespace console
