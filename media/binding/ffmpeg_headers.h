#pragma once
// FFmpeg's headers are C without extern "C" guards, and libavutil/common.h
// refuses C++ unless the fixed-width constant macros are already defined.
#include <cstdint>
