#pragma once
// The library's only use of POSIX sockets and poll: IPv4 TCP and UDP sockets,
// non-blocking, with readiness waits that always carry a time-out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirrorsink::sock {

// Results of the raw reads and writes besides a byte count.
constexpr int kClosed = 0;
constexpr int kRetry = -2;  // interrupted or would block
constexpr int kFailed = -1;

// Listening TCP socket on 0.0.0.0:port (address reuse, no-delay, linger 0); -1 on failure.
int tcpListen(uint16_t port, int backlog);
// Takes one waiting connection with the options of an accepted sender; -1 when none.
int tcpAccept(int listenFd, uint32_t* peerIp);
// Blocking connect with a time-out, then non-blocking; -1 on failure or a port above 65535.
int tcpConnect(uint32_t ip, int port, int timeoutMs);
// UDP socket bound to 0.0.0.0:port (0: any), its receive buffer grown 256 KiB -> 1 MiB as granted.
int udpBind(uint16_t port, uint32_t ip = 0);
// Largest receive buffer the system granted a socket.
int receiveBufferSize(int fd);
uint16_t localPort(int fd);
void closeFd(int& fd);

// 1 readable / writable, 0 time-out, -1 failure.
int waitReadable(int fd, int timeoutMs);
int waitWritable(int fd, int timeoutMs);
// Waits until any of fds is readable; fills ready with those that are. -1 on failure.
int waitAnyReadable(const std::vector<int>& fds, int timeoutMs, std::vector<int>& ready);

int readSome(int fd, uint8_t* buffer, size_t size);
int writeSome(int fd, const uint8_t* data, size_t size);
// One datagram: its length (cut to size), kRetry when none waits, kFailed.
int receiveFrom(int fd, uint8_t* buffer, size_t size, uint32_t* ip, uint16_t* port);
int sendTo(int fd, uint32_t ip, uint16_t port, const uint8_t* data, size_t size);

// Addresses are held in network byte order.
uint32_t loopbackIp();
std::string ipText(uint32_t ip);
std::string lastError();

}  // namespace mirrorsink::sock
