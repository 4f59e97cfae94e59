// Built against the kit alone: the window sits above the kit, so this include must find no file.
#include "window/CheckForm.h"

int main() {
    return 0;
}
