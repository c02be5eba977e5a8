// The share session of the receiver manager: control messages from the
// receiver, the data connection, frame sending.
#include <limits>

#include "platform/log.h"
#include "sharing/base/arithmetic_function.h"
#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/sender_heads.h"

namespace sender {
namespace {

const platform::Log gLog("share");

constexpr uint32_t kShareAnswerTimeoutMs = 4000;
constexpr uint32_t kConnectTimeoutMs = 4000;
constexpr uint32_t kOpenDataSendTimeoutMs = 4000;
constexpr uint32_t kDataAnswerTimeoutMs = 500;
constexpr int kDataChannelTries = 3;
constexpr uint32_t kFrameHeadTimeoutMs = 2000;
constexpr uint32_t kFramePacketTimeoutMs = 4000;
constexpr uint8_t kAnsweredFrameRate = 30;

bool validLevel(int level) { return level >= 0 && level < kLevelCount; }

}  // namespace

void TQDMX_Manager::HandleCMDRead(sharing::TClientSocket_TCP& socket) {
    auto* entry = static_cast<RQDMXInfo_Ex*>(socket.Data_pc);
    if (!entry) return;
    try {
        ReadControlStream(
            entry->Buffer_CMD_t, [&](uint8_t* into, int32_t room) { return socket.ReceiveBuf(into, room); },
            [&](std::span<const uint8_t> message) { ProcessShareMsg(*entry, message); });
    } catch (...) {
    }
}

bool TQDMX_Manager::ProcessShareMsg(RQDMXInfo_Ex& entry, std::span<const uint8_t> message) {
    // Share control is always 64 bytes; anything else is not acted on.
    const auto cast = sharing::RMessage_CastDesktop::read(message);
    if (!cast) return false;
    const RMessageHead_Head* head = &cast->Head_r;
    const RCastDesktopInfo* info = &cast->Info_r;
    switch (head->SubType_e16) {
    case sharing::kSubShareRequest:
        if (info->Viewer_ID_u64 == 0 || info->StreamIndex_n8 < 0) return false;
        return Start_ShareDesktop(*info);
    case sharing::kSubShareStop:
        if (head->Head_r.Kind_u8 == 1) {
            entry.Sharing_b8 = false;
            return true;
        }
        if (head->ACK_b8 == 0) return CutOff_ShareDesktop(info->YKFC_ID_u64);
        return Stop_ShareDesktop(*info, true, true);
    case sharing::kSubKeyFrame:
        return CaptureKeyFrame(*info);
    case sharing::kSubLevelChange:
        // A level the encoders do not have would stop the pictures for good.
        if (!validLevel(info->StreamIndex_n8)) return false;
        entry.StreamIndex_n8 = info->StreamIndex_n8;
        SetForceKeyFrame(entry, true);
        return true;
    default:
        return false;  // 2401 and 2402 answer starts the sender never asks for
    }
}

bool TQDMX_Manager::Start_ShareDesktop(const RCastDesktopInfo& info) {
    if (info.StreamIndex_n8 >= kLevelCount) return false;
    const PRQDMXInfo_Ex entry = GetQDMX(info.YKFC_ID_u64);
    if (!entry || !entry->Logined_b8 || !entry->ClientSocket_CMD_t->Active_b8p()) return false;

    RCastDesktopInfo answer = info;
    const RPicSize size = links_.encoder ? links_.encoder->GetPicSize(info.StreamIndex_n8) : RPicSize{};
    answer.PicWidth_u16 = size.Width_u16;
    answer.PicHeight_u16 = size.Height_u16;
    answer.FrameRate_u8 = kAnsweredFrameRate;
    const bool refused = size.Width_u16 == 0 || size.Height_u16 == 0;
    const auto reply = senderCastMessage(refused ? sharing::kSubShareRefuse : sharing::kSubShareAccept, 1, 1, answer);
    if (!entry->ClientSocket_CMD_t->SendBuf_AppointSize(reply.data(), int32_t(reply.size()), kShareAnswerTimeoutMs) ||
        refused)
        return false;

    RCastDesktopInfo open = answer;
    open.Context_u64 = sharing::TArithmeticFunction::CreateID();
    const auto request = senderCastMessage(sharing::kSubOpenData, 0, 1, open);
    auto& data = *entry->ClientSocket_DVS_t;
    // A start while sharing (the receiver asks again after a broken data
    // connection): no frame may reach the new connection before its 2403.
    entry->Sharing_b8 = false;
    data.Close();
    data.SetIP_s8p(InfoOf(*entry).IP_ac8);
    data.SetPort_u16p(info.Port_u16);

    std::vector<uint8_t> got(sharing::kCastDesktopSize);
    bool answered = false;
    for (int attempt = 0; attempt < kDataChannelTries && !answered; ++attempt) {
        if (!data.Open(false, kConnectTimeoutMs)) {
            entry->Sharing_b8 = false;
            gLog.warn("data port %u does not take the connection", info.Port_u16);
            return false;
        }
        if (data.SendBuf_AppointSize(request.data(), int32_t(request.size()), kOpenDataSendTimeoutMs) &&
            data.Receive_AppointSizeData(got.data(), int32_t(got.size()), kDataAnswerTimeoutMs)) {
            answered = true;
            break;
        }
        entry->Sharing_b8 = false;
        data.Close();
    }
    if (!answered) return false;
    const auto answerMessage = sharing::RMessage_CastDesktop::read(got);
    const RCastDesktopInfo* accepted = answerMessage ? &answerMessage->Info_r : nullptr;
    if (!accepted || answerMessage->Head_r.SubType_e16 != sharing::kSubDataAccepted || accepted->Viewer_ID_u64 == 0 ||
        !validLevel(accepted->StreamIndex_n8)) {
        data.Close();
        return false;
    }

    data.SetSendBufSize(int32_t(kShareSendBufferSize));
    {
        std::lock_guard lock(CS_Head_tm);
        // Every share counts its frames from 1 again.
        for (auto& frameHead : EncodeFrameHead_arm) frameHead.Count_u8 = 0;
    }
    entry->Context_Share_u64 = open.Context_u64;
    entry->ShareToViewerID_u64 = accepted->Viewer_ID_u64;
    entry->StreamIndex_n8 = accepted->StreamIndex_n8;
    entry->Port_DVS_u16 = info.Port_u16;
    SetForceKeyFrame(*entry, true);
    entry->Sharing_b8 = true;
    CurrentQDMX_prm = entry;
    if (links_.capturer && !links_.capturer->Capturing_b8p()) links_.capturer->StartCapture(kShareCaptureRate);
    gLog.info("sharing to viewer %llu at level %d", static_cast<unsigned long long>(accepted->Viewer_ID_u64),
              accepted->StreamIndex_n8);
    return true;
}

bool TQDMX_Manager::Stop_ShareDesktop(const RCastDesktopInfo& info, bool Force_b8i, bool ToReply_b8i) {
    const PRQDMXInfo_Ex entry = GetQDMX(info.YKFC_ID_u64);
    if (!entry || !entry->Logined_b8 || !entry->Sharing_b8) return false;
    if (!entry->ClientSocket_CMD_t->Active_b8p()) {
        entry->Sharing_b8 = false;
        entry->ClientSocket_DVS_t->Close();
        return true;
    }
    bool sent = true;
    if (ToReply_b8i) {
        const auto answer = senderCastMessage(sharing::kSubShareStop, 1, 0, info);
        sent = entry->ClientSocket_CMD_t->SendBuf(answer.data(), int32_t(answer.size())) == int32_t(answer.size());
    }
    if (!sent && !Force_b8i) return false;
    return CutOff_ShareDesktop(info.YKFC_ID_u64);
}

bool TQDMX_Manager::CutOff_ShareDesktop(uint64_t QDMX_ID_u64i) {
    const PRQDMXInfo_Ex entry = GetQDMX(QDMX_ID_u64i);
    if (!entry || !entry->Logined_b8) return false;
    entry->Sharing_b8 = false;
    entry->ClientSocket_DVS_t->Close();
    entry->ShareToViewerID_u64 = 0;
    SetForceKeyFrame(*entry, false);
    PRQDMXInfo_Ex expected = entry;
    CurrentQDMX_prm.compare_exchange_strong(expected, nullptr);
    return true;
}

bool TQDMX_Manager::CaptureKeyFrame(const RCastDesktopInfo& info) {
    const PRQDMXInfo_Ex entry = GetQDMX(info.YKFC_ID_u64);
    if (!entry || !entry->Logined_b8 || !entry->Sharing_b8 || !entry->ClientSocket_DVS_t->Active_b8p()) return false;
    SetForceKeyFrame(*entry, true);
    return true;
}

void TQDMX_Manager::SetForceKeyFrame(RQDMXInfo_Ex& entry, bool on) {
    std::lock_guard lock(CS_IFrame_tm);
    entry.ForceCaptureKeyFrame_b8 = on;
}

bool TQDMX_Manager::TakeForceKeyFrame(RQDMXInfo_Ex& entry, bool clear) {
    std::lock_guard lock(CS_IFrame_tm);
    const bool on = entry.ForceCaptureKeyFrame_b8;
    if (clear) entry.ForceCaptureKeyFrame_b8 = false;
    return on;
}

// Capture thread.

void TQDMX_Manager::DoPrevCapture(bool& CanCapture_b8o) {
    const PRQDMXInfo_Ex current = CurrentQDMX_prm.load();
    CanCapture_b8o = current && current->Sharing_b8 && current->ClientSocket_DVS_t->Active_b8p();
}

void TQDMX_Manager::DoPrevEncode(bool& CanEncode_b8o, int8_t& StreamIndex_n8o, bool& ForceOutKeyFrame_b8o) {
    const PRQDMXInfo_Ex current = CurrentQDMX_prm.load();
    CanEncode_b8o = current && current->Sharing_b8 && current->ClientSocket_DVS_t->Active_b8p();
    StreamIndex_n8o = current ? current->StreamIndex_n8.load() : int8_t(-1);
    ForceOutKeyFrame_b8o = current && TakeForceKeyFrame(*current, true);
}

void TQDMX_Manager::DoFrameEncoded(TAVEncoder& Encoder_ti, const uint8_t* EncodeData_pu8i, int32_t Size_n32i,
                                   int32_t EncodeFormat_e32i, uint8_t FrameType_u8i, int8_t StreamIndex_n8i) {
    if (!validLevel(StreamIndex_n8i) || !EncodeData_pu8i || Size_n32i <= 0 ||
        Size_n32i > std::numeric_limits<int32_t>::max() - int32_t(csrv::kFrameHeadSize))
        return;
    const PRQDMXInfo_Ex current = CurrentQDMX_prm.load();
    if (!current || !current->Sharing_b8 || !validLevel(current->StreamIndex_n8)) return;
    std::vector<uint8_t> head;
    {
        std::lock_guard lock(CS_Head_tm);
        csrv::REncodedFrameHead& frameHead = EncodeFrameHead_arm[size_t(StreamIndex_n8i)];
        frameHead.Magic_u32 = csrv::kFrameHeadMagic;
        frameHead.FrameType_u8 = FrameType_u8i == csrv::kFrameTypeKey ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
        frameHead.Count_u8 = uint8_t(frameHead.Count_u8 + 1);  // 255 wraps to 0
        frameHead.EncodeKind_u8 = EncodeFormat_e32i == kCodecH264 ? 0 : 1;
        frameHead.Spare_u8 = 0;
        frameHead.PicWidth_u16 = uint16_t(Encoder_ti.Video_Width_n32p());
        frameHead.PicHeight_u16 = uint16_t(Encoder_ti.Video_Height_n32p());
        frameHead.Size_n32 = Size_n32i + int32_t(csrv::kFrameHeadSize);
        frameHead.writeTo(head);
    }
    auto& data = *current->ClientSocket_DVS_t;
    if (!data.SendBuf_AppointSize(head.data(), int32_t(head.size()), kFrameHeadTimeoutMs) ||
        !data.SendBuf_AppointSize(EncodeData_pu8i, Size_n32i, kFramePacketTimeoutMs)) {
        // Nothing more is encoded until the receiver starts the share again.
        gLog.warn("a frame of %d bytes did not go; the data connection is closed", Size_n32i);
        data.Close();
        return;
    }
    current->SendedFrameSize_u32 = uint32_t(Size_n32i);
}

}  // namespace sender
