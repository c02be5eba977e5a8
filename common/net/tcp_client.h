#pragma once
// The TCP client of every program: connects with a time-out, sends and receives
// raw bytes (messages carry their own head), offers exact-size transfers with
// time-outs, and reports incoming data and the peer's close through events that
// run in event threads: one thread of its own per socket, or threads shared
// through the process-wide event-thread manager. A socket is ended with Free:
// it is destroyed some seconds later, so an event thread still working on it
// never meets a destroyed object.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// How long a freed client socket stays alive for threads that still hold it.
constexpr uint32_t kClientSocketFreeDelayMs = 8000;
constexpr int32_t kDefaultRecvBufSize = 8192;

class TClientSocket_TCP {
public:
    using TNotifyEvent = std::function<void(TClientSocket_TCP& Sender)>;

    // freeDelayMs: how long Free waits before destroying (the sharing programs wait longer).
    explicit TClientSocket_TCP(uint32_t freeDelayMs = kClientSocketFreeDelayMs);
    // Destroy: closes. Prefer Free for a socket that event threads serve; a
    // direct delete waits (bounded) until no event thread holds the socket.
    // Virtual: the free thread destroys the sharing programs' subclass through this type.
    virtual ~TClientSocket_TCP();
    TClientSocket_TCP(const TClientSocket_TCP&) = delete;
    TClientSocket_TCP& operator=(const TClientSocket_TCP&) = delete;

    bool Open(bool ActiveThread_b8i, int32_t TimeOut_n32i);
    bool Open_SigleThread(int32_t TimeOut_n32i);
    // Connects and, when Size_n32i > 0, sends Data_i whole before any event thread serves it.
    bool Open(const void* Data_i, int32_t Size_n32i, bool ActiveThread_b8i, int32_t TimeOut_n32i);
    void Close();
    // The owner's way to end a socket; the object must not be used by the owner afterwards.
    void Free();
    void ActiveEventThread();
    // A dedicated event thread for an open socket not yet served by one.
    void Active_SigleEventThread();
    bool CheckActive();

    int32_t SendBuf(const void* SendBuf_i, int32_t SendSize_n32i);
    int32_t SendBuf_NOCS(const void* SendBuf_i, int32_t SendSize_n32i);
    bool SendBuf_AppointSize(const void* SendBuf_i, int32_t SendSize_n32i, uint32_t Timeout_u32i);
    bool SendBuf_AppointSize_NOCS(const void* SendBuf_i, int32_t SendSize_n32i, uint32_t Timeout_u32i);
    int32_t SendString(std::u16string_view Str_s16i);
    int32_t SendString_NOCS(std::u16string_view Str_s16i);
    int32_t ReceiveLength();
    int32_t ReceiveBuf(void* ReceiveBuf_o, int32_t ReceiveSize_n32i);
    int32_t ReceiveBuf_NOCS(void* ReceiveBuf_o, int32_t ReceiveSize_n32i);
    std::u16string ReceiveString();
    bool Receive_AppointSizeData(uint8_t* Data_pu8o, int32_t Size_n32i, uint32_t Timeout_u32i);
    // A negative size reads the first waiting chunk (up to -size bytes) and returns its size.
    bool Receive_AppointSizeData_NOCS(uint8_t* Data_pu8o, int32_t& Size_n32io, uint32_t Timeout_u32i);
    bool Send_Receive_AppointSizeData(const void* SendData_i, int32_t SendSize_n32i, void* ReceiveData_o,
                                      int32_t& ReceiveSize_n32io, uint32_t Timeout_u32i);
    // Sends leave at once instead of waiting for the peer's acknowledgement of
    // what went before (Nagle's rule off); kept for every later connection and
    // applied at once while open. False when an open socket refused it.
    bool SetNoDelay_b8p(bool NoDelay_b8i);
    bool NoDelay_b8p() const { return NoDelay_b8m.load(); }
    bool SetRecvBufSize(int32_t Size_n32i);
    bool SetSendBufSize(int32_t Size_n32i);
    int32_t GetRecvBufSize();
    int32_t GetSendBufSize();

    bool Active_b8p() const { return Active_b8m.load(); }
    bool Reading_b8p() const { return Reading_b8m.load(); }
    bool ActiveThread_b8p() const { return ActiveThread_b8m.load(); }
    int32_t RecvBufSize_n32p() const { return RecvBufSize_n32m; }
    int Handle_u32p() const { return Handle_u32m; }
    const sockaddr_in& AddrIn_rp() const { return AddrIn_rm; }
    std::string Host_s8p() const;
    void SetHost_s8p(std::string host);
    std::string IP_s8p() const;
    void SetIP_s8p(std::string ip);
    uint16_t Port_u16p() const { return Port_u16m.load(); }
    void SetPort_u16p(uint16_t port) { Port_u16m = port; }
    std::string GetLocalIP();
    // Client sockets alive in the process (tests watch Free's deferred destruction).
    static int LiveCount();

    TNotifyEvent OnRead_fm, OnClose_fm, OnError_fm;
    // The owner's fields.
    int32_t Tag_n32c = 0;
    int32_t Index_n32c = -1;
    int32_t Kind_n32c = -1;
    void* Data_pc = nullptr;
    void* DataEx_pc = nullptr;

    // Used by the event threads; not for owners.
    // One turn of event service for the connection of that generation, waiting
    // up to waitMs for data; false when the socket needs no more service.
    bool serveTurn(uint64_t generation, int waitMs);
    bool freed() const { return Freed_b8m.load(); }
    std::atomic<bool> Eventing_b8m{false};  // an event thread is handling the socket now
    std::atomic<int> holders_{0};            // event threads that hold a pointer to it
    uint64_t ToFreeTime_u64m = 0;            // tick of the hand-over to the free thread
    const uint32_t freeDelayMs_;

protected:
    // The lock of the locked forms, for subclasses that add one.
    std::recursive_mutex& sendLock() const { return CS_tm; }

private:
    enum class Service { None, Shared, Dedicated };
    bool connect(int32_t timeoutMs, int waitDivisor);
    void startService(Service service);
    void closeWith(bool abortive);
    void reportCloseOnce();
    // The descriptor of that connection, held against closing; -1 once it is
    // over or the socket has been opened again.
    int acquirePollFd(uint64_t generation);
    // Closes only while that connection is still the open one.
    void closeConnection(uint64_t generation, bool abortive);
    void releasePollFd();
    int liveFd() const;  // the descriptor while open, else -1
    int32_t sendOnce(const void* data, int32_t size);
    void waitUntilUnheld();

    mutable std::recursive_mutex CS_tm;  // opening, closing, locked sends, reads and options
    int Handle_u32m = -1;
    int deferredCloseFd_ = -1;  // closed by the last poller, so no poll sees a reused number
    int pollers_ = 0;
    std::atomic<uint16_t> Port_u16m{0};
    std::atomic<bool> Active_b8m{false};
    sockaddr_in AddrIn_rm{};
    int32_t RecvBufSize_n32m = kDefaultRecvBufSize;
    std::atomic<bool> ActiveThread_b8m{false};
    std::atomic<bool> Freed_b8m{false};
    std::atomic<bool> Closed_b8m{false};
    std::atomic<bool> Reading_b8m{false};
    std::atomic<bool> NoDelay_b8m{false};
    std::atomic<uint64_t> generation_{0};  // counts connections, so a late thread of an old one stops
    std::string Host_s8m, IP_s8m;
};
