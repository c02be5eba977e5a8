#pragma once
/* The camera SDK's client library (libcamclient.so): log in to a camera
 * server, play a channel live into a window, and device search and network
 * setting (these two also without KQNET_Init).
 *
 * Events and server messages are handled on a thread of the library: the
 * message callback is called from it, never twice at once. The data callback
 * is called from the transport's worker thread. Neither callback may call
 * KQNET_Cleanup, which waits for both threads to end. */
#include <stdint.h>

#include "libs/camera/include/camvideo.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CAMSDK_EXPORT
#define CAMSDK_EXPORT __attribute__((visibility("default")))
#endif

/* Message callback events (value): */
#define KQNET_EVENT_CONNECTION 101 /* a login's connection came up (1) or broke (0) */
#define KQNET_EVENT_LOGIN 102      /* the server accepted (1) or refused (0) the login */
#define KQNET_EVENT_OPEN 103       /* the server opened (1) or failed to open (0) a channel */

/* Data callback types: */
#define KQNET_DATA_HEAD 0  /* the stream header unit, whole */
#define KQNET_DATA_AUDIO 1 /* an audio frame, without its 36-byte unit head */
#define KQNET_DATA_KEY 2   /* a key frame, without its unit head */
#define KQNET_DATA_VIDEO 3 /* another video frame, without its unit head */

typedef void (*KQNET_MsgCallBack)(int32_t event, uint32_t loginId, int32_t value, int32_t reserved, void* user);
/* Its result is not used. */
typedef int32_t (*KQNET_DataCallBack)(uint32_t playId, int32_t type, const uint8_t* data, uint32_t length,
                                      void* user);

/* 1; 0 when the library's threads could not start. */
CAMSDK_EXPORT int32_t KQNET_Init(void);
/* The new use count while it stays above 0; then 1 after the SDK ended, 0
 * when it was not initialised. */
CAMSDK_EXPORT int32_t KQNET_Cleanup(void);
/* A null callback switches the events off. 0 before KQNET_Init. */
CAMSDK_EXPORT int32_t KQNET_SetMsgCallBack(KQNET_MsgCallBack callback, void* user);
/* The login id at once (the outcome comes as event 102); 0 before KQNET_Init
 * or when the address does not resolve. */
CAMSDK_EXPORT uint32_t KQNET_Login(const char* address, uint16_t port, const char* user, const char* password);
CAMSDK_EXPORT int32_t KQNET_Logout(uint32_t loginId);
/* streamType 0 main stream, else the sub-stream. The play id, or 0 when no
 * device list of that login announced the channel. Playing a playing
 * channel restarts it. */
CAMSDK_EXPORT uint32_t KQNET_RealPlay(uint32_t loginId, int32_t channel, int32_t streamType, CamWindow window,
                                      KQNET_DataCallBack callback, void* user);
/* 1, whether or not the play id was known. */
CAMSDK_EXPORT int32_t KQNET_StopRealPlay(uint32_t playId);
/* Non-zero: sound on; 0: off. 1 when the decoder took it. */
CAMSDK_EXPORT int32_t KQNET_Volume(uint32_t playId, int32_t volume);
/* 1 when the snapshot was written. */
CAMSDK_EXPORT int32_t KQNET_CaptureImg(uint32_t playId, const char* path);

/* One found device: its address as dotted text, its port, its id text. */
typedef void (*KQNET_DevSearchCallBack)(const char* address, uint16_t port, const char* deviceId, void* user);

/* 1 when at least one device was reported, else 0 (also for a null callback). */
CAMSDK_EXPORT int32_t KQNET_DevSearch(KQNET_DevSearchCallBack callback, void* user);

/* 1 when the device confirmed the settings within five seconds, else 0. Null
 * texts are sent as empty. */
CAMSDK_EXPORT int32_t KQNET_DevSetNetParam(const char* deviceId, int32_t dhcp, const char* address,
                                           const char* subnetMask, const char* gateway);

#ifdef __cplusplus
}
#endif
