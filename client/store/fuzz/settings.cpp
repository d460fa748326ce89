// Whatever a stored settings document holds, parsing gives a document that parses back to itself.
#include "store/settings.h"
#include "encryption/json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = tandry::parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // There is no object check here: whatever value parseJson yields goes on to the parsers.
    if (!input)
        return 0;
    const tandry::Settings settings = tandry::settingsParse(*input);
    // The second parse starts from the result's own `fields`, so a default or correction that
    // comes out differently the second time aborts the run.
    if (!(tandry::settingsParse(settings.fields) == settings))
        std::abort();
    const tandry::LocalSettings local = tandry::localSettingsParse(*input);
    if (!(tandry::localSettingsParse(local.fields) == local))
        std::abort();
    const tandry::Profile profile = tandry::profileParse(*input);
    if (!(tandry::profileParse(profile.fields) == profile))
        std::abort();
    (void)tandry::pendingSettingsParse(*input);
    return 0;
}
