// Leaks of libraries below us that LeakSanitizer would count as ours. The
// sanitizer runtime asks every binary for this list at exit.
//
// fontconfig keeps its configuration until FcFini, which Qt never calls; any
// widget test that lays out text reports it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
