#include "players/web/webplayer/web_player_app.h"

int main(int argc, char** argv) { return webplayer::runWebPlayer(argc, argv); }
