#pragma once
// The command objects of one login: they build the server messages, each a
// "MSG_" frame whose body begins with the 208-byte head, and send them
// through camlink.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/camera/include/camlink.h"

namespace camclient {

class CNetCmd {
public:
    virtual ~CNetCmd() = default;
    virtual std::shared_ptr<CNetCmd> clone() const = 0;
    // Clears the handle when address or port change.
    virtual void setAddress(const std::string& address, uint16_t port);
    // false (logged) for a null object or handle.
    virtual bool bind(NetObject* link, CamLinkHandle handle);
    virtual std::string peerAddress() const;
    virtual void setRelayTarget(const std::string& target, uint32_t channel) = 0;
    virtual CamLinkHandle handle() const;
    virtual uint32_t channel() const;
    virtual std::string relayTarget() const = 0;
    virtual void copyCredentials(const CNetCmd& from);
    virtual void setCredentials(const std::string& user, const std::string& password);
    // The user name without regard to case, the password exactly.
    virtual bool sameCredentials(const std::string& user, const std::string& password) const;
    virtual void credentials(std::string* user, std::string* password) const;
    virtual bool sameHandleAndChannel(CamLinkHandle handle, uint32_t channel) const;
    virtual bool sameRelayTarget(const std::string& target) const = 0;
    virtual bool sameHandle(CamLinkHandle handle) const;
    virtual int streamType() const;
    // 0 main stream; any other value the sub-stream.
    virtual void setStreamType(int type);
    virtual int32_t sendLogin();
    virtual int32_t sendLogout();
    virtual int32_t requestDeviceList();
    virtual int32_t sendEvent();
    virtual int32_t sendEvent(const char* text);
    virtual int32_t panTiltControl(const void* payload, uint32_t size);
    virtual int32_t matrixControl(const void* payload, uint32_t size);
    // The first open sends "OPEN", later ones "FR_I"; a closed connection
    // with a stored address is connected again first.
    virtual int32_t openChannel();
    virtual int32_t closeChannel();
    virtual int32_t requestKeyFrame();
    virtual int32_t reopenChannel();
    virtual int32_t sendCommand(const char command[4], uint8_t commandByte, uint32_t argument, int32_t value,
                                const void* payload, uint32_t size);
    virtual void closeConnection();
    virtual bool isOpen() const;
    // Zeroes kHeadBytes and writes kind, stamp, credentials and target.
    virtual void fillHead(uint8_t* head) const;

protected:
    CNetCmd() = default;
    CNetCmd(const CNetCmd& other);

    // Fills the head, lets `fields` set the rest, appends the payload and sends.
    template <typename Fields>
    int32_t send(const char command[4], uint32_t channel, const void* payload, uint32_t size, Fields fields);

    mutable std::mutex mutex_;  // guards what follows
    NetObject* link_ = nullptr;
    CamLinkHandle handle_ = 0;
    CamLinkHandle loginHandle_ = 0;
    std::string address_;
    uint16_t port_ = 0;
    std::string user_;
    std::string password_;
    uint32_t channel_ = 0;
    uint32_t openCount_ = 0;
    int streamType_ = 1;
};

class CRelayNetCmd : public CNetCmd {
public:
    CRelayNetCmd() = default;
    CRelayNetCmd(NetObject* link, CamLinkHandle handle) { bind(link, handle); }
    std::shared_ptr<CNetCmd> clone() const override;
    void setRelayTarget(const std::string& target, uint32_t channel) override;
    std::string relayTarget() const override;
    bool sameRelayTarget(const std::string& target) const override;
    void fillHead(uint8_t* head) const override;

private:
    std::string target_;
};

}  // namespace camclient
