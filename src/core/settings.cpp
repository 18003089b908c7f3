/*
 * Turns the settings into "[KEY]=value" lines and back, and loads or saves that text as a file.
 * Reading lays the lines it finds over the values the caller already holds, while writing leaves
 * some lines out when their setting is at its default. A saved state therefore comes back whole
 * only when it is read into a freshly constructed Settings. A new key needs a branch in the reader
 * and a line in the writer, spelt alike.
 */
#include "core/settings.h"

#include "core/fileio.h"
#include "core/text.h"

namespace core {

// Sharp leaves the switch for the last return, so a value outside the enum also reads as "sharp".
const char* ScalingName(ScalingMode scaling) {
    switch (scaling) {
    case ScalingMode::Smooth:
        return "smooth";
    case ScalingMode::Whole:
        return "whole";
    case ScalingMode::Sharp:
        break;
    }
    return "sharp";
}

// Compares with ScalingName's own words, so the spelling lives in one place; a new mode must join
// this list too. On false, `scaling` is untouched.
bool ScalingFromName(std::string_view name, ScalingMode& scaling) {
    for (ScalingMode s : {ScalingMode::Sharp, ScalingMode::Smooth, ScalingMode::Whole}) {
        if (name == ScalingName(s)) {
            scaling = s;
            return true;
        }
    }
    return false;
}

void ApplySettingsText(std::string_view text, Settings& settings) {
    for (const std::string& line : SplitLines(text)) {
        // The cut is at the first "=", so a value may hold more of them: "[P1]=1,a=b" gives the
        // name "a=b".
        const std::string key = FieldBefore("=", line);
        const std::string value = FieldAfter("=", line);
        for (size_t n = 0; n < 4; ++n) {
            // n = 0 gives "1", so "[P1]" fills index 0.
            const std::string digit(1, char('1' + n));
            if (key == "[P" + digit + "]") {
                settings.Playing[n] = FieldBefore(",", value) == "1";
                settings.Names[n] = FieldAfter(",", value);
            } else if (key == "[C" + digit + "]") {
                // Three cuts at ","; the rest is the fourth field, so fewer fields repeat the last.
                std::string rest = value;
                // "38,40" gives 38, 40, 40, 40.
                for (size_t k = 0; k < 3; ++k) {
                    settings.Controls[n][k] = TextToInt(FieldBefore(",", rest));
                    rest = FieldAfter(",", rest);
                }
                settings.Controls[n][3] = TextToInt(rest);
            } else if (key == "[CPU" + digit + "]") {
                settings.Computer[n] = value == "1";
            }
        }
        if (key == "[D]") {
            // The size is tested first, so value[0] exists and "10" is refused rather than read as
            // 1.
            if (value.size() == 1 && value[0] >= '1' && value[0] <= '5')
                settings.Difficulty = uint8_t(value[0] - '0');
        } else if (key == "[FIGHT]") {
            settings.Fight = value == "1";
        } else if (key == "[IL]") {
            settings.ILmatch = value == "1";
        } else if (key == "[S]") {
            settings.Sounds = value == "1";
        } else if (key == "[TR]") {
            settings.Trainer = value == "1";
        } else if (key == "[FULLSCREEN]") {
            settings.FullScreen = value == "1";
        } else if (key == "[LEVELSET]") {
            // Only a name; whether it names a set is for the game to find out.
            settings.LevelSet = value;
        } else if (key == "[SCALING]") {
            ScalingFromName(value, settings.Scaling); // an unknown word keeps the scaling
        } else if (key == "[CLEARWORMS]") {
            settings.ClearWorms = value == "1";
        }
    }
}

std::string SettingsText(const Settings& s) {
    std::string out = "# Quoxel INI file. Please do not modify\r\n";
    for (size_t n = 0; n < 4; ++n)
        out += "[P" + IntToText(int32_t(n + 1)) + "]=" + (s.Playing[n] ? "1," : "0,") + s.Names[n] +
               "\r\n";
    for (size_t n = 0; n < 4; ++n) {
        out += "[C" + IntToText(int32_t(n + 1)) + "]=";
        // Player 1's default keys give "[C1]=38,40,37,39".
        for (size_t k = 0; k < 4; ++k)
            out.append(k ? "," : "").append(IntToText(s.Controls[n][k]));
        out += "\r\n";
    }
    out += "[D]=" + IntToText(s.Difficulty) + "\r\n";
    auto flag = [&out](const char* key, bool on) {
        out += std::string(key) + (on ? "1" : "0") + "\r\n";
    };
    flag("[FIGHT]=", s.Fight);
    flag("[IL]=", s.ILmatch);
    flag("[S]=", s.Sounds);
    flag("[TR]=", s.Trainer);
    // Computer players only when there are any, so a file without them stays as it was.
    for (size_t n = 0; n < 4; ++n)
        if (s.Computer[n]) out += "[CPU" + IntToText(int32_t(n + 1)) + "]=1\r\n";
    // Written even when off: full screen is the default, so leaving the line out could not say
    // "off".
    flag("[FULLSCREEN]=", s.FullScreen);
    // The game's own levels are the default: a file without the line keeps them.
    if (!s.LevelSet.empty()) out += "[LEVELSET]=" + s.LevelSet + "\r\n";
    if (s.Scaling != ScalingMode::Sharp)
        out += std::string("[SCALING]=") + ScalingName(s.Scaling) + "\r\n";
    if (s.ClearWorms) out += "[CLEARWORMS]=1\r\n";
    return out;
}

void LoadSettingsFile(const std::string& path, Settings& settings) {
    // The file is read before any line is applied, so a failed read changes no setting.
    ApplySettingsText(ReadFileBytes(path), settings);
}

void SaveSettingsFile(const std::string& path, const Settings& settings) {
    WriteFileAtomic(path, SettingsText(settings));
}

} // namespace core
