#pragma once
// Names by which the system's programs find each other on the wall PC.

constexpr const char* kHostWindowCaption = "KWX_QDMX";
constexpr const char* kHostMutexName = "KWX_Qalvorend";
constexpr const char* kControlServerWindowCaption = "KWX_QDMX_BXOG";
constexpr const char* kSubControllerWindowCaption = "KWX_QDMX_QFW";
constexpr const char* kWatchdogWindowCaption = "KWXwallwatch_MainForm";
constexpr const char* kPointerOverlayWindowCaption = "KWXSC";

// Where the host finds its helper programs, relative to its own folder.
constexpr const char* kControlServerProgram = "Bin/KWX/controlserver";
constexpr const char* kPointerOverlayProgram = "Bin/HApp/pointerhalo";

// The share receiver: started by the host, found by its caption, which the
// host hands it on its command line.
constexpr const char* kShareReceiverWindowCaption = "KWX_QDMX_QWV";
constexpr const char* kShareReceiverProgram = "Bin/QWV/castreceiver";
// The sender of the wall PC's own desktop, started beside the receiver.
constexpr const char* kScreencasterProgram = "Bin/QWV/screencaster";
