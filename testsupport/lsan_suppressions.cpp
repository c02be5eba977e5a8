// Leaks of libraries below us that LeakSanitizer would count as ours. The
// sanitizer runtime asks every binary for this list at exit.
//
// fontconfig keeps its configuration until FcFini, which Qt never calls; any
// widget test that lays out text reports it. The tests' application object
// lives until the process ends, so what Qt allocates in its set-up and frees
// only in its destructor is reported too. x265 3.5 loses part of its frame
// filter at every encoder close. The session bus library, loaded with the
// media libraries' audio outputs on an X display, keeps a buffer to the end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:QColormap::initialize\n"
           "leak:QApplicationPrivate::initialize\n"
           "leak:libx265.so\n"
           "leak:libdbus-1.so\n";
}
