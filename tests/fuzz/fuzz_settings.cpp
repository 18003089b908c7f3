#include "core/settings.h"

#include <string_view>

// Any settings text applies without harm; what is then written reads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::Settings settings;
    core::ApplySettingsText(std::string_view(reinterpret_cast<const char*>(data), size), settings);
    if (settings.Difficulty < 1 || settings.Difficulty > 5) __builtin_trap();
    const std::string text = core::SettingsText(settings);
    core::Settings back;
    core::ApplySettingsText(text, back);
    // Names holding a line end cannot survive a line-oriented file; everything else must.
    bool plainNames = true;
    for (const auto& n : settings.Names)
        plainNames &= n.find_first_of("\r\n") == std::string::npos;
    if (plainNames && core::SettingsText(back) != text) __builtin_trap();
    return 0;
}
