/*
 * Turns a host's raw message into a call on one of the console's targets. Dispatch opens the
 * message, finds its row by main type and sub type, tests the row's conditions, and runs the
 * handler, which decodes the body and calls its target. Targets are optional callbacks, so a
 * message without a taker is dropped quietly. Decoders check lengths as they read, and a
 * std::exception from a handler is logged and goes no further.
 */
#include "console/multi/sources/host_message_dispatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <exception>

namespace console {

// Accepts a payload only if the size in its head covers the head and does not pass the end of the
// payload. Extra bytes are cut off: a payload of 100 with a stated size of 48 gives a message of
// 48. The reader views the payload and does not copy it, so the payload must outlive it.
std::optional<HostMessageReader> HostMessageReader::open(std::span<const uint8_t> payload) {
    auto head = RMessageHead_Head::read(payload);
    if (!head) return std::nullopt;
    const uint32_t size = head->Head_r.Size_u32;
    if (size < kMessageHeadSize || size > payload.size()) return std::nullopt;
    HostMessageReader m;
    m.head_ = *head;
    m.message_ = payload.first(size);
    return m;
}

// An offset at or past the end gives an empty span, so decoders can treat a missing body like an
// empty one.
std::span<const uint8_t> HostMessageReader::from(size_t offset) const {
    if (offset >= message_.size()) return {};
    return message_.subspan(offset);
}

// Empty unless all eight bytes are there: a 30-byte message has only 6 left at offset 24.
std::optional<uint64_t> HostMessageReader::u64At(size_t offset) const {
    const auto rest = from(offset);
    if (rest.size() < 8) return std::nullopt;
    common::ByteReader r(rest);
    return r.u64();
}

// Each entry is 22 fixed bytes followed by its text. The count comes from the message and is not
// relied on: reading stops at the first entry that does not fit, keeping the complete ones before
// it. A zero or negative count gives an empty list.
std::vector<RPlayerEntry> decodePlayerEntries(int32_t count, std::span<const uint8_t> data) {
    std::vector<RPlayerEntry> out;
    common::ByteReader r(data);
    for (int32_t i = 0; i < count; ++i) {
        RPlayerEntry e;
        e.Component_u16 = r.u16();
        e.Index_u16 = r.u16();
        e.PlayerHWND_u64 = r.u64();
        e.ViewerID_u64 = r.u64();
        const uint16_t length = r.u16();
        if (r.failed() || length > r.remaining()) break;
        const auto text = r.bytes(length);
        // Text is UTF-16 with the low byte first, so 41 00 is the letter A. It ends at a zero
        // character or at the stated length, and an odd last byte is ignored.
        for (size_t c = 0; c + 1 < text.size(); c += 2) {
            const char16_t ch = char16_t(text[c] | text[c + 1] << 8);
            if (ch == 0) break;
            e.Text_s16.push_back(ch);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The fields take 42 bytes after the head. Failure is tested once at the end, so a shorter body
// gives no status at all instead of a partly filled one.
std::optional<RMediaPlayStatus> decodeMediaPlayStatus(const HostMessageReader& m) {
    const auto body = m.from(kMessageHeadSize);
    common::ByteReader r(body);
    RMediaPlayStatus s;
    s.PlayerHWND_u64 = r.u64();
    s.ViewerID_u64 = r.u64();
    s.Duration_n64 = static_cast<int64_t>(r.u64());
    s.Position_n64 = static_cast<int64_t>(r.u64());
    s.Speed_f32 = std::bit_cast<float>(r.u32());
    s.State_n32 = static_cast<int32_t>(r.u32());
    s.Sound_u8 = r.u8();
    s.Volume_u8 = r.u8();
    if (r.failed()) return std::nullopt;
    return s;
}

namespace {
using D = THostMessageDispatch;
constexpr D::Conditions kNone{};
constexpr D::Conditions kCurrent{.current = true};
constexpr D::Conditions kCurrentLogged{.current = true, .logged = true};
// For pushed lists: the current host must also be the one whose list is on show.
constexpr D::Conditions listOf(ESourceList list) { return {.current = true, .list = list}; }
constexpr D::Conditions kMirror{.mirror = true};
}  // namespace

// Ties each message to its conditions and handler. FindRow takes the first match, so a pair of
// types entered twice would never reach its second row.
std::span<const THostMessageDispatch::Row> THostMessageDispatch::Rows() {
    static const Row rows[] = {
        {kMainQuery, 202, listOf(ESourceList::Cases), &D::onCases},
        {kMainQuery, 204, listOf(ESourceList::Inputs), &D::onInputs},
        {kMainQuery, 206, listOf(ESourceList::Websites), &D::onWebsites},
        {kMainQuery, 207, listOf(ESourceList::Windows), &D::onWindows},
        {kMainQuery, 208, listOf(ESourceList::Apps), &D::onApps},
        {kMainQuery, 212, {.current = true, .mirror = true}, &D::onMirror},
        {kMainQuery, 218, kCurrentLogged, &D::onPlayers},
        {kMainQuery, 250, kCurrent, &D::onOnlineVideoDevices},
        {kMainQuery, 252, listOf(ESourceList::VideoDevices), &D::onCameraChannels},
        {kMainQuery, 253, kCurrent, &D::onVideoDevices},
        {kMainCommand, 501, kMirror, &D::onMirror},
        {kMainCommand, 503, kMirror, &D::onMirror},
        {kMainCommand, 509, kMirror, &D::onMirror},
        {kMainCommand, 510, kMirror, &D::onMirror},
        {kMainCommand, 513, kNone, &D::onCaseDeleted},
        {kMainCommand, 527, kMirror, &D::onMirror},
        {kMainCommand, 540, kMirror, &D::onMirror},
        {kMainCommand, 541, kNone, &D::onInputAlias},
        {kMainCommand, 547, kNone, &D::onColours},
        {kMainQuery, 210, kCurrentLogged, &D::onMaterialFiles},
        {kMainCommand, 535, kCurrentLogged, &D::onSplitLines},
        {kMainQuery, 214, kNone, &D::onMediaStatus},
        {kMainQuery, 270, kNone, &D::onOfficeSlide},
        {kMainCommand, 600, kNone, &D::onPlayerClosed},
        {kMainQuery, 203, kCurrent, &D::onCycleTeams},
        {kMainCommand, 512, kCurrentLogged, &D::onCaseCreated},
    };
    return rows;
}

const THostMessageDispatch::Row* THostMessageDispatch::FindRow(uint8_t mainType, uint16_t subType) {
    for (const Row& row : Rows())
        if (row.mainType == mainType && row.subType == subType) return &row;
    return nullptr;
}

THostMessageDispatch::THostMessageDispatch(Targets targets) : targets_(std::move(targets)) {}

bool THostMessageDispatch::conditionsHold(const Conditions& c) const {
    // Tested before the early return below because onMirror calls its target without a check of
    // its own.
    if (c.mirror && !targets_.mirror) return false;
    // With host checks off the remaining conditions pass even if there is no current host, so
    // handlers that need one look for it themselves.
    if (!targets_.checksHost) return true;
    const PZRPWInfo current = targets_.currentHost ? targets_.currentHost() : nullptr;
    if ((c.current || c.list || c.logged) && !current) return false;
    // Keeps a late push off the wrong list: if the list shows host 5 and host 7 is now current,
    // the message is dropped.
    if (c.list && (current->Head_r.ID_u64 != ListHost(*c.list))) return false;
    if (c.logged && !current->Logined_b8) return false;
    if (c.mirror && !targets_.mirror) return false;
    return true;
}

// True means that a handler ran to its end, not that a target took the message; a handler may
// still find the body too short or its target unset.
bool THostMessageDispatch::Dispatch(std::span<const uint8_t> payload, const PZRPWInfo& from, int64_t lParam) {
    if (payload.empty()) return false;
    const auto message = HostMessageReader::open(payload);
    if (!message) return false;
    const Row* row = FindRow(message->head().MainType_e8, message->head().SubType_e16);
    if (!row || !conditionsHold(row->conditions)) return false;
    // A replayed message is credited to the host that is current now, not to the one passed in.
    const PZRPWInfo host = lParam == kReplayLParam && targets_.currentHost ? targets_.currentHost() : from;
    // A handler's failure ends that handler only; the caller frees the copy.
    try {
        (this->*row->handler)(*message, host);
    } catch (const std::exception& e) {
        log_.warn("host message %u / %u: %s", unsigned(row->mainType), unsigned(row->subType), e.what());
        return false;
    }
    return true;
}

void THostMessageDispatch::onCases(const HostMessageReader& m, const PZRPWInfo&) {
    if (!targets_.cases) return;
    // The list goes first, so the case buttons are updated after the new cases have been handed
    // over.
    targets_.cases(m.count(), m.records());
    if (targets_.caseButtons) targets_.caseButtons(targets_.currentHost());
}

void THostMessageDispatch::onInputs(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.inputs) targets_.inputs(m.head().Value_n16, decodeInputList(m.count(), m.records()));
}

void THostMessageDispatch::onWebsites(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.websites) targets_.websites(decodeWebsiteList(m.count(), m.records()));
}

void THostMessageDispatch::onWindows(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.windows) targets_.windows(decodeWindowList(m.count(), m.records()));
}

void THostMessageDispatch::onApps(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.apps) targets_.apps(decodeAppList(m.count(), m.records()));
}

void THostMessageDispatch::onMirror(const HostMessageReader& m, const PZRPWInfo&) {
    targets_.mirror(m.message());
}

// The list is complete, so a player kind missing from it has no player left and its controllers
// are cleared. With only a web player listed, the media and office kinds are cleared; an empty
// list clears all three.
void THostMessageDispatch::onPlayers(const HostMessageReader& m, const PZRPWInfo&) {
    const auto entries = decodePlayerEntries(m.count(), m.records());
    if (targets_.players) targets_.players(entries);
    if (!targets_.clearControllers) return;
    for (uint16_t kind : {kComponentMediaPlayer, kComponentWebPlayer, kComponentOfficePlayer}) {
        const bool held = std::any_of(entries.begin(), entries.end(),
                                      [kind](const RPlayerEntry& e) { return e.Component_u16 == kind; });
        if (!held) targets_.clearControllers(kind);
    }
}

void THostMessageDispatch::onCaseDeleted(const HostMessageReader& m, const PZRPWInfo&) {
    const auto id = m.u64At(24);
    if (!id) return;
    // Both 0 and the all-ones id stand for every case; any other value names a single one. A
    // message too short to hold the id has already been ignored.
    if (*id == 0 || *id == ~uint64_t(0)) {
        if (targets_.clearCases) targets_.clearCases();
    } else if (targets_.deleteCase) {
        targets_.deleteCase(*id);
    }
}

void THostMessageDispatch::onInputAlias(const HostMessageReader& m, const PZRPWInfo&) {
    if (!targets_.inputAlias) return;
    // Input id, alias, and a third string nothing reads; a cut string ends it.
    common::ByteReader r(m.records());
    const auto id = readCountedString(r);
    // The alias is read only after the id was read whole, since otherwise the reader's place in
    // the body would mean nothing.
    const auto alias = id ? readCountedString(r) : std::nullopt;
    if (!alias) return;
    targets_.inputAlias(m.head().Value_n16, *id, *alias, m.head().Head_r.Kind_u8);
}

// Works on the host handed in by Dispatch, which need not be the current one. The record is
// updated before the target is called, so the target sees the new colour, and it is updated even
// when no target is set.
void THostMessageDispatch::onColours(const HostMessageReader& m, const PZRPWInfo& host) {
    if (!host) return;
    const uint8_t kind = m.head().Head_r.Kind_u8;
    (kind != 0 ? host->ViewerColor_n32 : host->WallColor_n32) = m.head().Value_n32;
    if (targets_.colours) targets_.colours(host, kind);
}

// The whole body, not the low byte of its size: an online list of more than
// 255 bytes would never decode.
void THostMessageDispatch::onOnlineVideoDevices(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.onlineVideoDevices) targets_.onlineVideoDevices(m.count(), m.records());
}

void THostMessageDispatch::onCameraChannels(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.cameraChannels) targets_.cameraChannels(m.count(), m.records());
}

void THostMessageDispatch::onVideoDevices(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.videoDevices) targets_.videoDevices(m.count(), m.records());
}

void THostMessageDispatch::onMaterialFiles(const HostMessageReader& m, const PZRPWInfo&) {
    // Without the host checks there may be no record: the list is then
    // nobody's login's.
    const PZRPWInfo current = targets_.currentHost ? targets_.currentHost() : nullptr;
    if (!targets_.materialFiles || m.count() < 0) return;
    // The list goes out under the current login id, or 0 without a current host, so that the
    // receiver can tell whose files these are. A negative count was refused above, which makes the
    // cast to unsigned harmless.
    targets_.materialFiles(current ? current->LoginID_u64.load() : uint64_t{0}, m.head().Head_r.Kind_u8, static_cast<uint32_t>(m.count()),
                           m.records());
}

void THostMessageDispatch::onSplitLines(const HostMessageReader& m, const PZRPWInfo&) {
    const PZRPWInfo current = targets_.currentHost ? targets_.currentHost() : nullptr;
    // Only a value above 0 hides the lines; 0 and negative values show them.
    const bool hidden = m.head().Value_n16 > 0;
    if (current) current->HideSplitLine_b8 = hidden;
    if (targets_.splitLines) targets_.splitLines(hidden);
}

void THostMessageDispatch::onMediaStatus(const HostMessageReader& m, const PZRPWInfo&) {
    const auto status = decodeMediaPlayStatus(m);
    if (status && targets_.mediaStatus) targets_.mediaStatus(*status);
}

// The player's window is at 24 and the viewer's id at 32, so a body under 16 bytes reaches neither
// target. Both targets get the same three values, one after the other.
void THostMessageDispatch::onOfficeSlide(const HostMessageReader& m, const PZRPWInfo&) {
    const auto hwnd = m.u64At(24);
    const auto viewer = m.u64At(32);
    if (!hwnd || !viewer) return;
    const int16_t slide = m.head().Value_n16;
    if (targets_.officeSlide) targets_.officeSlide(*hwnd, *viewer, slide);
    if (targets_.officeSlideShown) targets_.officeSlideShown(*hwnd, *viewer, slide);
}

void THostMessageDispatch::onPlayerClosed(const HostMessageReader& m, const PZRPWInfo&) {
    const auto id = m.u64At(24);
    if (id && targets_.playerClosed) targets_.playerClosed(*id);
}

void THostMessageDispatch::onCycleTeams(const HostMessageReader& m, const PZRPWInfo&) {
    if (targets_.cycleTeams) targets_.cycleTeams(m.count(), m.records());
}

// The new case is filed under the current host's id, not the sender's. This handler looks for a
// current host itself because its row's conditions are not applied when host checks are off.
void THostMessageDispatch::onCaseCreated(const HostMessageReader& m, const PZRPWInfo&) {
    const PZRPWInfo current = targets_.currentHost ? targets_.currentHost() : nullptr;
    if (current && targets_.caseCreated) targets_.caseCreated(current->Head_r.ID_u64, m.records());
}

}  // namespace console
