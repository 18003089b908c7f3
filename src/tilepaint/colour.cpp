// The current colour (three channels, a percentage, the special values) and the palette strip.
#include "core/pixelart.h"
#include "core/text.h"
#include "tilepaint/tilepaint.h"

#include <algorithm>

namespace tilepaint {

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;

// % keeps the sign of its left side, so -1 % 256 is -1; adding 256 and taking the rest again gives
// 255, while 300 gives 44.
int Mod256(int v) {
    return ((v % 256) + 256) % 256;
}

// Red lies in the lowest byte and blue in the third: Rgb(1, 2, 3) is 0x030201. Channels outside 0
// to 255 wrap around.
uint32_t Rgb(int r, int g, int b) {
    return uint32_t(Mod256(r)) | uint32_t(Mod256(g)) << 8 | uint32_t(Mod256(b)) << 16;
}

} // namespace

// ---- channels ----

void TileEditor::SetChannelText(int channel, const std::string& text) {
    channelText[size_t(channel)] = text;
    ChannelChanged(channel);
}

// Runs after a channel's text changed. The percentage falls back to 0 because it was an offset to
// the former colour. SetChannelScroll sets the text itself and does not come back here, so the two
// cannot call each other in a circle.
void TileEditor::ChannelChanged(int channel) {
    RecomputeRgb();
    SetPercent(0);
    // The scroll bar takes the value modulo 256 and writes it back, so a typed 300 ends as 44.
    const int position = Mod256(core::TextToInt(channelText[size_t(channel)]));
    if (channelScroll[size_t(channel)] != position) SetChannelScroll(channel, position);
}

void TileEditor::SetChannelScroll(int channel, int position) {
    channelScroll[size_t(channel)] = std::clamp(position, 0, 255);
    channelText[size_t(channel)] = core::IntToText(channelScroll[size_t(channel)]);
    RecomputeRgb();
    SetPercent(0);
}

void TileEditor::RecomputeRgb() {
    colour = Rgb(core::TextToInt(channelText[0]), core::TextToInt(channelText[1]),
                 core::TextToInt(channelText[2]));
    shapeColour = colour;
}

void TileEditor::SetChannelTicked(int channel, bool ticked) {
    channelTicked[size_t(channel)] = ticked;
    // The preview follows at once, as it does when the percentage moves.
    SetPercent(percent);
}

// Shifts the ticked channels by the percentage into adjusted and shapeColour; colour and the texts
// stay until ActualizeColour. At 10 the shift is (2550 + 50) / 100 = 26, at -10 it is -26, and at
// 0 it is 0, which makes adjusted the plain channel values.
void TileEditor::SetPercent(int t) {
    percent = std::clamp(t, -100, 100);
    actualizeColourEnabled = percent != 0;
    // t x 2.55, rounded to the nearest integer (halves away from zero), in whole numbers.
    const int delta = (percent * 255 + (percent < 0 ? -50 : 50)) / 100;
    for (int c = 0; c < 3; ++c) {
        const int v = Mod256(core::TextToInt(channelText[size_t(c)]));
        adjusted[size_t(c)] = uint8_t(channelTicked[size_t(c)] ? std::clamp(v + delta, 0, 255) : v);
    }
    shapeColour = Rgb(adjusted[0], adjusted[1], adjusted[2]);
}

std::string TileEditor::PercentLabel() const {
    return (percent > 0 ? "+" : "") + core::IntToText(percent) + "%";
}

void TileEditor::ActualizeColour() {
    if (!actualizeColourEnabled) return;
    // A copy is needed: the first SetChannelText ends in SetPercent(0), which works adjusted out
    // anew from the texts, so the shift of the channels still to come would be lost.
    const std::array<uint8_t, 3> values = adjusted;
    for (int c = 0; c < 3; ++c)
        SetChannelText(c, core::IntToText(values[size_t(c)]));
}

void TileEditor::SetSpecialColour(SpecialColour special) {
    const int gb = special == SpecialColour::Transparent ? 254
                   : special == SpecialColour::Darker    ? 253
                                                         : 252;
    SetChannelText(Red, "0");
    SetChannelText(Green, core::IntToText(gb));
    SetChannelText(Blue, core::IntToText(gb));
}

// Takes the colour apart again, 0x030201 into red 1, green 2 and blue 3. On the way colour passes
// through mixtures of old and new channels, so the palette is searched after the third.
void TileEditor::SelectColor(uint32_t c) {
    const uint32_t blue = c / 65536, green = (c - 65536 * blue) / 256, red = c % 256;
    SetChannelText(Red, core::IntToText(int32_t(red)));
    SetChannelText(Green, core::IntToText(int32_t(green)));
    SetChannelText(Blue, core::IntToText(int32_t(blue)));
    if (autoSeek) SeekOnPalette();
}

// Web order puts red first, so the lowest byte is written first: 0x030201 gives #010203.
std::string TileEditor::HexText() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (int shift : {0, 8, 16}) {
        const uint32_t v = (colour >> shift) & 0xFF;
        text += digits[v >> 4];
        text += digits[v & 0xF];
    }
    return text;
}

bool TileEditor::SetHex(const std::string& text) {
    uint32_t c = 0;
    if (!core::ParseWebColour(text.starts_with('#') ? text.substr(1) : text, c)) return false;
    SetChannelText(Red, core::IntToText(int32_t(c & 0xFF)));
    SetChannelText(Green, core::IntToText(int32_t((c >> 8) & 0xFF)));
    SetChannelText(Blue, core::IntToText(int32_t((c >> 16) & 0xFF)));
    return true;
}

// Keeps the newest first and without duplicates: with most 3, noting b in a, b, c gives b, a, c,
// and then noting d drops c.
void RememberFile(std::vector<std::string>& files, const std::string& path, size_t most) {
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > most) files.resize(most);
}

void TileEditor::NoteColour(uint32_t c) {
    std::erase(recentColours, c);
    recentColours.insert(recentColours.begin(), c);
    if (recentColours.size() > RecentCount) recentColours.resize(RecentCount);
}

// ---- palette ----

void TileEditor::RedrawPalette() {
    const int n = palette.Count;
    for (int b = 0; b < Swatches; ++b) {
        // The strip shows Swatches positions from paletteFirst on. Positions count from 1, so on
        // an empty palette, where paletteFirst is 0, and past the end the swatches are black.
        const int q = paletteFirst + b;
        const bool inPalette = q >= 1 && q <= n;
        const int left = b * SwatchSide, right = left + SwatchSide;
        strip.Fill(left, 0, right, StripHeight, inPalette ? palette.Colours[size_t(q)] : Black);
        if (inPalette && palette.Colours[size_t(q)] == colour) {
            strip.Line(left + 1, 1, right - 1, 19, White);
            strip.Line(right - 1, 1, left + 1, 19, Black);
        }
        if (q >= 1 && q <= core::PaletteSize && palette.Marks[size_t(q)]) {
            strip.Line(left + 3, 1, left + 3, 5, White);
            strip.Line(left + 4, 1, left + 4, 5, Black);
        }
        for (int y = 1; y <= StripHeight; ++y)
            strip.Set(left, y, y % 2 ? White : Black);
    }
}

void TileEditor::LoadPalette(const std::string& path) {
    // Read into a copy first, so that a failed read leaves the palette and its undo steps alone.
    core::TilePalette read = palette;
    core::ReadPaletteFile(path, read);
    const Snapshot before = Take();
    palette = read;
    paletteMin = paletteFirst = palette.Count > 0 ? 1 : 0;
    removeEnabled = palette.Count > 0;
    RedrawPalette();
    Commit(before);
    // Taken after Commit, which gives a changed palette a new revision; before it, the number
    // would be the old one.
    paletteSaved_ = paletteRevision_;
}

void TileEditor::SavePalette(const std::string& path) {
    core::WritePaletteFile(path, palette);
    paletteSaved_ = paletteRevision_;
}

void TileEditor::PaletteEmptied() {
    paletteMin = paletteFirst = 0;
    palette.Count = 0;
    removeEnabled = false;
}

void TileEditor::NewPalette() {
    const Snapshot before = Take();
    palette = core::TilePalette{};
    PaletteEmptied();
    RedrawPalette();
    Commit(before);
}

void TileEditor::AddColour() {
    if (palette.Count >= core::PaletteSize) throw Refusal("The palette is full (1024 colours)");
    const Snapshot before = Take();
    const bool wasEmpty = palette.Count == 0;
    palette.Colours[size_t(++palette.Count)] = colour;
    removeEnabled = true;
    if (wasEmpty) paletteMin = paletteFirst = 1;
    // Scrolls just far enough that the new colour stands on the last swatch: paletteFirst +
    // Swatches - 1 is then Count.
    if (palette.Count - paletteFirst > Swatches - 1) paletteFirst = palette.Count - (Swatches - 1);
    RedrawPalette();
    Commit(before);
}

void TileEditor::InsertColour() {
    // On an empty palette there is no first shown position to insert at: it adds instead.
    if (palette.Count == 0) return AddColour();
    if (palette.Count >= core::PaletteSize) throw Refusal("The palette is full (1024 colours)");
    const Snapshot before = Take();
    // From the end downwards, so that a colour is moved before its place is overwritten: inserting
    // X at 2 into A, B, C moves C to 4 and B to 3 and gives A, X, B, C.
    for (int k = palette.Count; k >= paletteFirst; --k)
        palette.Colours[size_t(k + 1)] = palette.Colours[size_t(k)];
    palette.Colours[size_t(paletteFirst)] = colour;
    ++palette.Count;
    removeEnabled = true;
    RedrawPalette();
    Commit(before);
}

void TileEditor::RemoveColour() {
    if (palette.Count == 0) return;
    const Snapshot before = Take();
    for (int k = paletteFirst; k < palette.Count; ++k)
        palette.Colours[size_t(k)] = palette.Colours[size_t(k + 1)];
    if (palette.Count == 1) {
        PaletteEmptied();
    } else {
        // The last position was removed: with 5 colours and paletteFirst 5, the view must step
        // back to 4, the new end.
        if (paletteFirst == palette.Count) --paletteFirst;
        --palette.Count;
    }
    removeEnabled = palette.Count > 0;
    RedrawPalette();
    Commit(before);
}

void TileEditor::SeekOnPalette() {
    const int n = palette.Count;
    // Starting one past the first shown position lets repeated calls walk through equal colours;
    // with no match from there the search begins again at 1. If that finds nothing either,
    // paletteFirst stays.
    int start = paletteFirst + 1;
    if (start > n) start = 1;
    auto scan = [&](int from) {
        for (int k = from; k <= n; ++k)
            if (palette.Colours[size_t(k)] == colour) {
                paletteFirst = k;
                return true;
            }
        return false;
    };
    if (n > 0 && !scan(start)) scan(1);
    RedrawPalette();
}

void TileEditor::UpdatePalette(int position) {
    paletteFirst = std::clamp(position, paletteMin, int(palette.Count));
    RedrawPalette();
}

void TileEditor::HandlePalette(Button button) {
    if (button == Button::Left)
        SelectRepositoryColor();
    else
        MarkRepositoryColor();
}

void TileEditor::SelectRepositoryColor() {
    const int q = PaletteUnderPointer();
    if (q < 1 || q > palette.Count) return;
    // SelectColor would otherwise seek and could scroll the strip to another swatch of the same
    // colour, away from the one clicked.
    const bool seek = autoSeek;
    autoSeek = false;
    SelectColor(palette.Colours[size_t(q)]);
    autoSeek = seek;
    RedrawPalette();
}

void TileEditor::DrawPaletteGrid(PixelImage& grid, uint32_t empty) const {
    grid.Fill(0, 0, grid.width, grid.height, empty);
    for (int q = 1; q <= palette.Count; ++q) {
        // Position 1 is at the top left and rows fill from left to right. right and bottom are
        // exclusive in Fill and one short of the next cell, so one pixel of empty remains as a
        // gap.
        const int left = (q - 1) % GridColumns * GridSide, top = (q - 1) / GridColumns * GridSide;
        const int right = left + GridSide - 1, bottom = top + GridSide - 1;
        grid.Fill(left, top, right, bottom, palette.Colours[size_t(q)]);
        if (palette.Colours[size_t(q)] == colour) {
            grid.Line(left + 1, top + 1, right - 2, bottom - 2, White);
            grid.Line(right - 2, top + 1, left + 1, bottom - 2, Black);
        }
        if (palette.Marks[size_t(q)]) {
            grid.Line(left + 2, top + 1, left + 2, top + 4, White);
            grid.Line(left + 3, top + 1, left + 3, top + 4, Black);
        }
    }
}

bool TileEditor::SelectPaletteColour(int q) {
    if (q < 1 || q > palette.Count) return false;
    const bool seek = autoSeek;
    autoSeek = false;
    SelectColor(palette.Colours[size_t(q)]);
    autoSeek = seek;
    paletteFirst = q;
    RedrawPalette();
    return true;
}

bool TileEditor::MarkPaletteColour(int q) {
    if (q < 1 || q > palette.Count) return false;
    const Snapshot before = Take();
    // Flips the mark; Commit compares the marks too, so this is a step to undo.
    palette.Marks[size_t(q)] ^= 1;
    RedrawPalette();
    Commit(before);
    return true;
}

bool TileEditor::MarkRepositoryColor() {
    return MarkPaletteColour(PaletteUnderPointer());
}

} // namespace tilepaint
