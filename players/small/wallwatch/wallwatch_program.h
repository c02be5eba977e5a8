#pragma once
// The watchdog program: one instance, a hidden window the watched programs
// post to, and the check once a second.
namespace wallwatch {

int runWallwatch(int argc, char** argv);

}  // namespace wallwatch
