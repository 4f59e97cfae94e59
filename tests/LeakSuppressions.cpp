// LeakSanitizer asks the program for its suppressions. fontconfig keeps the patterns of the fonts
// it matched for the life of the process (the same few however often text is drawn). libwayland
// keeps a destroyed proxy that an event still queued for another queue names (the backend's output
// in an enter event for the host's surface), and frees it with no later call.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libwayland-client.so\n";
}
