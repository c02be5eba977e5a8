#pragma once
/* The camera SDK's transport (libcamlink.so): TCP connections to camera
 * servers that carry frames of a 16-byte little-endian head (tag of four
 * ASCII bytes, "MSG_" or "DATA"; command of four ASCII bytes; u32 channel;
 * u32 body length, at most CAMLINK_MAX_BODY) and the body. One worker thread
 * serves every connection; a broken one is reconnected every 2 s to its
 * address and keeps its handle. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CAMSDK_EXPORT
#define CAMSDK_EXPORT __attribute__((visibility("default")))
#endif

#define CAMLINK_HEAD_BYTES 16u
#define CAMLINK_MAX_BODY 512000u

/* Notifications, with the connection's handle. */
#define CAMLINK_UP 1125u      /* a connection came up (also again after a break) */
#define CAMLINK_BROKEN 1126u  /* a connection broke; it is retried */
#define CAMLINK_MESSAGE 1127u /* a "MSG_" frame waits in the queue */

typedef uint32_t CamLinkHandle; /* 0 = none */

/* Called on the worker thread; must not block. */
typedef void (*CamLinkNotifyFn)(void* user, uint32_t code, CamLinkHandle handle);
/* A frame of the registered tag, called on the worker thread; data stays
 * valid until it returns. */
typedef void (*CamLinkDataFn)(void* user, CamLinkHandle handle, const char command[4], uint32_t channel,
                              const uint8_t* data, uint32_t size);

typedef struct NetObject NetObject;
typedef struct NetObjectOps {
    void (*SetNotify)(NetObject* self, CamLinkNotifyFn notify, void* user);
    /* Frames with this tag go to the callback instead of the queue. */
    void (*SetDataCallback)(NetObject* self, const char tag[4], CamLinkDataFn callback, void* user);
    int32_t (*Start)(NetObject* self); /* 1 when the worker runs */
    void (*Stop)(NetObject* self);     /* closes every connection */
    /* A handle at once (the connection comes up later, CAMLINK_UP); 0 when
     * the address does not resolve or the object is not started. */
    CamLinkHandle (*Connect)(NetObject* self, const char* address, uint16_t port);
    void (*Close)(NetObject* self, CamLinkHandle handle);
    /* The bytes sent (head included), or -1 when the handle is not up or the
     * body is too long. */
    int32_t (*Send)(NetObject* self, CamLinkHandle handle, const char tag[4], const char command[4],
                    uint32_t channel, const void* body, uint32_t size);
    /* 1: the oldest queued message, its body copied into buffer; 0: none
     * queued; -1: the body did not fit (the message is dropped). */
    int32_t (*ReadMessage)(NetObject* self, CamLinkHandle* handle, char command[4], uint32_t* channel,
                           uint8_t* buffer, uint32_t capacity, uint32_t* size);
    /* 1 with the stored address as dotted text (at least 16 bytes) and port. */
    int32_t (*PeerAddress)(NetObject* self, CamLinkHandle handle, char* address, uint16_t* port);
} NetObjectOps;
struct NetObject {
    const NetObjectOps* ops;
};

CAMSDK_EXPORT void CreateNetObject(NetObject** out);
/* Stops the object when it runs; sets the pointer to NULL. */
CAMSDK_EXPORT void DestroyNetObject(NetObject** object);

#ifdef __cplusplus
}
#endif
