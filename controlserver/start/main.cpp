// The control server: hidden beside the host on the wall PC.
#include "controlserver/start/main_form_startup.h"

int main(int argc, char** argv) { return csrv::runControlServer(argc, argv); }
