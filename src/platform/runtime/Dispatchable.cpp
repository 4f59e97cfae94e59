/*
 * Supplies the failing defaults for objects called by name and the helpers around them: matching
 * names without regard to case, passing arguments as pointers, and checking their count.
 */
#include "platform/runtime/Dispatchable.h"

#include "platform/runtime/Failure.h"

#include <cctype>
#include <vector>

namespace platform {

Variant Dispatchable::call(std::string_view, std::span<Variant* const>) {
    raise(kNotSupported);
}
Variant Dispatchable::getProperty(std::string_view) {
    raise(kNotSupported);
}
void Dispatchable::setProperty(std::string_view, const Variant&) {
    raise(kNotSupported);
}

bool isSameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7F can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Variant callByName(Dispatchable& object, std::string_view name, std::span<Variant> arguments) {
    // Pointers to the caller's own Variants, so what the method writes to an argument is seen by
    // the caller after the call.
    std::vector<Variant*> references;
    references.reserve(arguments.size());
    for (Variant& argument : arguments)
        references.push_back(&argument);
    return object.call(name, references);
}

void expectArgumentCount(std::span<Variant* const> arguments, size_t expected) {
    // The platform reports a wrong argument count as "Wrong number of arguments" (450).
    if (arguments.size() != expected)
        throw Failure(450, "Wrong number of arguments or invalid property assignment");
}

} // namespace platform
