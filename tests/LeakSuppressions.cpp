// LeakSanitizer asks the program for its suppressions. fontconfig keeps the patterns of the fonts
// it matched for the life of the process (the same few however often text is drawn).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
