#include "window/CheckForm.h"

#include "platform/runtime/ErrorModes.h"
#include "window/Standardtexte.h"

namespace ostrel {

void CheckForm::Sprachwechsel(const platform::LanguageDatabase& Sprache) {
    // A window loaded later takes the new language at its start-up, which gives the defaults there.
    if (!isLoaded()) return;
    // The kit's labels follow the texts the new language has and keep their old text for a key it
    // lacks: that label shows its German default instead, as it would at start-up, and not the
    // language before.
    for (const Standardtext& S : kStandardtexte) {
        platform::skipOnFailure([&] {
            auto& Label = controlAs<platform::KitLabel>(S.Name, S.Index);
            std::optional<std::string> Text = Sprache.lookup(Label.textKey());
            if (!Text || Text->empty() || Text->front() == '@') Label.setCaption(S.Text);
        });
    }
}

} // namespace ostrel
