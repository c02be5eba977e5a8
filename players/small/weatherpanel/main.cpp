#include "players/small/weatherpanel/weather_program.h"

int main(int argc, char** argv) { return weather::runWeatherPanel(argc, argv); }
