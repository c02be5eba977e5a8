#pragma once
// A test host for the library: records every callback as a line of text, and
// a scripted sender that speaks the framed TCP protocol over loopback.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/mirrorsink/mirrorsink.h"

namespace mstest {

// Enters a private network once per process (the library's ports are fixed).
void enterNetwork();

// Starts the library with every callback recorded; false when init failed.
bool startLibrary(int mediaLimit, int connectLimit, int port = 10000);
void stopLibrary();

std::vector<std::string> events();
std::vector<std::string> logLines();
std::vector<std::vector<uint8_t>> units(int slot);
void clearEvents();
// Waits until an event equal to line was recorded.
bool waitEvent(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
bool waitLog(const std::string& part, std::chrono::milliseconds timeout = std::chrono::seconds(10));
bool waitUnits(int slot, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Events recorded, from the first that starts with prefix list.
std::vector<std::string> eventsStartingWith(const std::string& prefix);

class Sender {
public:
    explicit Sender(int port = 10000);
    ~Sender();
    bool connected() const { return fd_ >= 0; }
    bool sendFrame(const std::vector<uint8_t>& body);
    bool sendRaw(const std::vector<uint8_t>& bytes);
    // One framed message, empty on time-out or close.
    std::vector<uint8_t> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the receiver closed the connection.
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Greeting with the transport byte; returns the reply.
    std::vector<uint8_t> greet(uint8_t transport);
    // Sender information (0x30) with a name and size.
    bool info(const std::string& name, int width = 0, int height = 0);

private:
    bool readExact(uint8_t* out, size_t size, std::chrono::milliseconds timeout);
    int fd_ = -1;
};

}  // namespace mstest
