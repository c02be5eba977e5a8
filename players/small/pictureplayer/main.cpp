#include "players/small/pictureplayer/picture_player.h"

int main(int argc, char** argv) { return pictureplayer::runPicturePlayer(argc, argv); }
