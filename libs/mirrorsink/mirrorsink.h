/* mirrorsink: the screen-mirroring receiver. A host starts it with
 * MirrorSinkLibInit and from then on receives H.264 access units per video
 * slot, audio blocks and notifications through the tables it gave. Every
 * export is a plain C name; every record below states its byte layout for
 * x86-64 (LP64), checked at compile time. */
#ifndef MIRRORSINK_H
#define MIRRORSINK_H

#include <stddef.h>
#include <stdint.h>

#if defined(MIRRORSINK_BUILD)
#define MIRRORSINK_EXPORT __attribute__((visibility("default")))
#else
#define MIRRORSINK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Parameter table, read once at init and copied.
 *   0  mediaLimit      int32   simultaneous video shares, clamped to 1..4
 *   4  connectLimit    int32   sender connections, outside 1..16 gives 16
 *   8  serverPort      int32   TCP port: 10000 or 35000, anything else 10000
 *  16  NotifyVideoStatus(connection, video slot, status)
 *  24  NtfyConnState(connection, 1 connected / 0 dropped, count, address)
 *  32  NtfyConnHostInfo(connection, connection type, sender name)
 *  40  NtfyResetEncoderResult(connection, result 0 / -1 / -2)
 *  48  MainLog(level 1..5, text)
 * A null function slot is replaced by a no-op (written back into the table). */
typedef struct MirrorSinkParam {
    int32_t mediaLimit;
    int32_t connectLimit;
    int32_t serverPort;
    void (*NotifyVideoStatus)(int connection, int videoSlot, int status);
    void (*NtfyConnState)(int connection, int state, int connectionCount, const char* address);
    void (*NtfyConnHostInfo)(int connection, int connectType, const char* name);
    void (*NtfyResetEncoderResult)(int connection, int result);
    void (*MainLog)(int level, const char* text);
} MirrorSinkParam;

/* Video callbacks: offsets 0, 8, 16, 24, 32. The unit handed to
 * DrSubmitDecodeUnit starts with a start code and is freed when it returns. */
typedef struct MirrorSinkVideoCallbacks {
    int (*DrSetup)(int videoSlot, int connection);
    void (*DrCleanup)(int videoSlot);
    void (*DrSubmitDecodeUnit)(int videoSlot, const uint8_t* data, int length);
    void (*NotifyResolution)(int videoSlot, int width, int height);
    void (*NotifyRotate)(int videoSlot, int degrees);
} MirrorSinkVideoCallbacks;

/* Audio callbacks: offsets 0, 8, 16. ArCleanup is kept but never called. */
typedef struct MirrorSinkAudioCallbacks {
    int (*ArInit)(void);
    void (*ArCleanup)(void);
    void (*ArDecodeAndPlaySample)(const uint8_t* data, int length);
} MirrorSinkAudioCallbacks;

/* Command record, 32 bytes: type at 0 (bytes 1-3 zero), a 4, b 8, c 12,
 * d 16 (unused), e 24 (text, copied when the record is queued). */
typedef struct MirrorSinkCmd {
    uint8_t type;
    uint8_t zero[3];
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
    const char* e;
} MirrorSinkCmd;

/* An audio block taken out by GetFirstAudioFrame; the caller frees block
 * with free(). kind 0, length at 4, block at 8. */
typedef struct MirrorSinkAudioFrame {
    int32_t kind;
    int32_t length;
    uint8_t* block;
} MirrorSinkAudioFrame;

/* Called once with the sender's answer to a setup message. */
typedef void (*MirrorSinkSetupAck)(int connection, const uint8_t* answer, int length);
/* Receives reassembled samples of an FEC unpacker. */
typedef int (*MirrorSinkFecFrame)(int index, const uint8_t* data, int length);
/* Receives the FEC chain's log lines (a printf format and its values). */
typedef void (*MirrorSinkFecLog)(int level, const char* format, ...);

MIRRORSINK_EXPORT extern MirrorSinkVideoCallbacks VideoCallbacks;
MIRRORSINK_EXPORT extern MirrorSinkAudioCallbacks AudioCallbacks;

MIRRORSINK_EXPORT int MirrorSinkLibInit(MirrorSinkParam* param, MirrorSinkVideoCallbacks* video,
                                        MirrorSinkAudioCallbacks* audio);
MIRRORSINK_EXPORT int MirrorSinkLibDestroy(void);
MIRRORSINK_EXPORT const char* MAINInterface_GetVersionInfo(void);

/* Frame queues. */
MIRRORSINK_EXPORT int SetVideoFrameBuff(int videoSlot, const uint8_t* data, int length, int sourceTag);
MIRRORSINK_EXPORT int GetVideoFrameBuff(int videoSlot);
MIRRORSINK_EXPORT int GetVideoData(int videoSlot, const uint8_t* data, int length);
MIRRORSINK_EXPORT void ClearMediacodecVideoBuff(int videoSlot);
MIRRORSINK_EXPORT int SetAudioFrameBuff(const uint8_t* data, int length);
MIRRORSINK_EXPORT int GetAudioFrameBuff(void);
MIRRORSINK_EXPORT int GetAudioData(const uint8_t* data, int length);
MIRRORSINK_EXPORT int GetFirstAudioFrame(MirrorSinkAudioFrame* frame);
MIRRORSINK_EXPORT void ClearNativeAudioBuff(void);
MIRRORSINK_EXPORT int InsertYUVFrame(int videoSlot, const uint8_t* data, int length, int width, int height);
MIRRORSINK_EXPORT void* FrameMemAlloc(size_t size);
MIRRORSINK_EXPORT void FrameMemFree(void* block, size_t size);
MIRRORSINK_EXPORT void FrameMemResetStats(void);
MIRRORSINK_EXPORT void FbThreadMutexInit(void);
MIRRORSINK_EXPORT int OnSampleFrameCallback(int videoSlot, const uint8_t* data, int length);

/* Commands and notifications. */
MIRRORSINK_EXPORT int DispatchCmd(const MirrorSinkCmd* cmd, int size);
MIRRORSINK_EXPORT int HandleCmd(const MirrorSinkCmd* cmd);
MIRRORSINK_EXPORT void MainNotifyVideoMod(int a, int b, int c);
MIRRORSINK_EXPORT void MainNotifyCreatePlayer(int a, int b, int c);
MIRRORSINK_EXPORT void MainNotifyDestroyPlayer(int a);
MIRRORSINK_EXPORT void MainNotifySetResolution(int a, int width, int height);
MIRRORSINK_EXPORT void MainNotifyConnectStatus(int a, int b, int c, const char* e);
MIRRORSINK_EXPORT void MainNotifyConnectHostInfo(int a, int b, const char* e);
MIRRORSINK_EXPORT void MainNotifyResettEncoderResult(int a, int b);
MIRRORSINK_EXPORT void NotifyMainRotate(int videoSlot, int degrees);
MIRRORSINK_EXPORT void MainSetVideoRotate(int videoSlot, int degrees);
MIRRORSINK_EXPORT void NotifyAudioStop(void);
MIRRORSINK_EXPORT void PutSenderSetupAckCb(uint32_t key, MirrorSinkSetupAck callback);
MIRRORSINK_EXPORT MirrorSinkSetupAck GetSenderSetupAckCb(uint32_t key);
MIRRORSINK_EXPORT void MainLogCallback(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

/* Connection server and sender operations. */
MIRRORSINK_EXPORT int Srv_SndTcp_FUN(int connection, int reply);
MIRRORSINK_EXPORT int TcpRecvPacket_API(int socket, const char* address, uint8_t* buffer4096);
MIRRORSINK_EXPORT int TcpSendPacket_API(int socket, const uint8_t* data, int length);
MIRRORSINK_EXPORT int MAINInterface_ConnectOperation(int connection, int operation);
MIRRORSINK_EXPORT int MAINInterface_ResetConnectEncoder(int connection, int v0, int v1, int v2, int v3, int v4);
MIRRORSINK_EXPORT int MAINInterface_ResetAllEncoder(int v0, int v1, int v2, int v3, int v4);
MIRRORSINK_EXPORT int MAINInterface_SenderSetup(int connection, uint32_t crc32, const char* text, int length,
                                                MirrorSinkSetupAck callback);
MIRRORSINK_EXPORT int MAINInterface_ReqPFU(int connection);
MIRRORSINK_EXPORT int MAIN_GetConnectType(int connection);
MIRRORSINK_EXPORT int MAINInterface_GetSndTranFeature(int connection);
MIRRORSINK_EXPORT int MAINInterface_StopAllMedia(void);
MIRRORSINK_EXPORT int MAINInterface_WriteTouchData(int videoSlot, const uint8_t* data, int length);

/* FEC receive chain. */
MIRRORSINK_EXPORT int FecReceiverInit(int index);
MIRRORSINK_EXPORT int FecReceiverUninit(int index);
MIRRORSINK_EXPORT int FecReceiverWriteSlice(int index, const uint8_t* data, int length);
MIRRORSINK_EXPORT void FecSetOnFrameCallback(MirrorSinkFecFrame callback);
MIRRORSINK_EXPORT MirrorSinkFecLog FecReceiverSetLogCallback(MirrorSinkFecLog callback);

#ifdef __cplusplus
}
static_assert(sizeof(MirrorSinkCmd) == 32 && offsetof(MirrorSinkCmd, a) == 4 && offsetof(MirrorSinkCmd, d) == 16 &&
              offsetof(MirrorSinkCmd, e) == 24);
static_assert(offsetof(MirrorSinkParam, NotifyVideoStatus) == 16 && offsetof(MirrorSinkParam, MainLog) == 48);
static_assert(sizeof(MirrorSinkVideoCallbacks) == 40 && sizeof(MirrorSinkAudioCallbacks) == 24);
static_assert(sizeof(MirrorSinkAudioFrame) == 16 && offsetof(MirrorSinkAudioFrame, block) == 8);
#endif

#endif
