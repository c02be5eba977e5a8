#pragma once
// Switching the wall's screens on and off with a fixed six-byte command on the
// serial port that the configuration names ([COM] SCREEN, a port number from 0;
// below 0 the wall has no such port).
#include <cstdint>

class TCOMControler;

enum class ScreenPowerResult {
    NoPort,  // no port configured: nothing sent
    Sent,    // all six bytes went out
    Failed,  // the port could not be opened or took fewer bytes (logged)
};

ScreenPowerResult Startup_Screen(TCOMControler& controler, int32_t COM_Screen_n32i);
ScreenPowerResult Shutdown_Screen(TCOMControler& controler, int32_t COM_Screen_n32i);
