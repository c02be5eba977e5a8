#pragma once
/* The camera SDK's client library (libcamclient.so): device search and
 * network setting, usable without KQNET_Init. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CAMSDK_EXPORT
#define CAMSDK_EXPORT __attribute__((visibility("default")))
#endif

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
