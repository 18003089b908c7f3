/*
 * Reads a text of colours and small character pictures into a book, and builds 13 by 13 tiles from
 * expressions that stack those pictures. Parsing checks form and size and adds to the book as it
 * goes. Composing paints the layers in order onto a canvas of characters, later ones over earlier
 * ones, and turns characters into colours only at the end. A colour missing from the book is
 * therefore noticed when a tile needs it, not when the picture is read. Both steps report faults
 * by throwing IoError with the source's name.
 */
#include "core/pixelart.h"

#include "core/error.h"
#include "core/text.h"
#include "core/tiles.h"

#include <algorithm>

namespace core {

namespace {

// Reserved in pictures and on the canvas: it lets the layer below show, and where it is left at
// the end the pixel becomes TransparentColour.
constexpr char SeeThrough = '~';

std::string Trimmed(std::string_view s) {
    return TrimLeadingSpaces(TrimTrailingSpaces(s));
}

[[noreturn]] void Fail(const std::string& source, size_t line, const std::string& what) {
    throw IoError(source, "line " + std::to_string(line) + ": " + what);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Width and height swap, and each new row is an old column read from the bottom up: the rows "ab",
// "cd" become "ca", "db".
ArtPicture Turned(const ArtPicture& p) { // a quarter clockwise
    ArtPicture out{p.Height, p.Width, std::vector<std::string>(size_t(p.Width), std::string())};
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x)
            out.Rows[size_t(y)].push_back(p.Rows[size_t(p.Height - 1 - x)][size_t(y)]);
    return out;
}

} // namespace

bool ParseWebColour(std::string_view text, uint32_t& colour) {
    if (text.size() != 6) return false;
    uint32_t rgb = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        rgb = rgb << 4 | uint32_t(d);
    }
    // Swaps red and blue, so that red ends in the low byte: "FF8000" gives 0x0080FF. On a false
    // return the caller's value is untouched.
    colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

// The book may already hold entries from another text, and repeating one of those names or colour
// characters fails too. Entries read before a fault stay in the book.
void ParseArtText(std::string_view text, const std::string& source, ArtBook& book) {
    const std::vector<std::string> lines = SplitLines(text);
    std::string picture; // the picture whose rows are being read, empty outside one
    size_t pictureLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t number = i + 1;
        const std::string line = TrimTrailingSpaces(lines[i]);
        // Inside a picture each line up to the next blank one is a row, even if it starts with "#"
        // or a keyword.
        if (!picture.empty()) {
            if (!line.empty()) {
                ArtPicture& p = book.Pictures[picture];
                if (int(line.size()) > TileSide) Fail(source, number, "row longer than 13");
                // The first row sets the width that the others must match.
                if (p.Height > 0 && int(line.size()) != p.Width)
                    Fail(source, number, "row of another length than the first");
                if (p.Height == TileSide) Fail(source, number, "more than 13 rows");
                p.Width = int(line.size());
                p.Rows.push_back(line);
                ++p.Height;
                continue;
            }
            // Reported at the line of the picture's heading, since the blank line itself is not
            // the fault.
            if (book.Pictures[picture].Height == 0)
                Fail(source, pictureLine, "picture without rows");
            picture.clear();
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const std::string keyword = FieldBefore(" ", line);
        const std::string rest = Trimmed(FieldAfter(" ", line));
        if (keyword == "colour") {
            const std::string hex = Trimmed(FieldAfter(" ", rest));
            uint32_t colour = 0;
            if (rest.size() < 2 || rest[1] != ' ' || !ParseWebColour(FieldBefore(" ", hex), colour))
                Fail(source, number, "expected: colour CHARACTER RRGGBB");
            const char c = rest[0];
            // The see-through character counts as taken, because ComposeArt never looks up a
            // colour for it.
            if (c == SeeThrough || book.Colours.count(c))
                Fail(source, number, "colour defined twice");
            book.Colours[c] = colour;
            book.ColourOrder.push_back(c);
        } else if (keyword == "picture") {
            // These characters separate layers and start operators in ComposeArt, so a name
            // holding one could not be referred to.
            if (rest.empty() || rest.find_first_of(" /:@+") != std::string::npos)
                Fail(source, number, "expected: picture NAME");
            if (book.Pictures.count(rest))
                Fail(source, number, "picture " + rest + " defined twice");
            book.Pictures[rest] = ArtPicture{};
            picture = rest;
            pictureLine = number;
        } else {
            Fail(source, number, "unknown line");
        }
    }
    // The last picture may end with the text instead of a blank line, so the check is needed here
    // as well.
    if (!picture.empty() && book.Pictures[picture].Height == 0)
        Fail(source, pictureLine, "picture without rows");
}

// Layers are joined by "+", each a picture name followed by operators, as in "base+hat/h:ab@2,3":
// mirror the hat, paint its "a" as "b", and put its corner at x 2, y 3.
std::array<uint32_t, 169> ComposeArt(const ArtBook& book, std::string_view expression,
                                     const std::string& source) {
    std::vector<std::string> canvas(TileSide, std::string(TileSide, SeeThrough));
    const std::string expr(expression);
    auto fail = [&](const std::string& what) -> void {
        throw IoError(source, "\"" + expr + "\": " + what);
    };
    size_t start = 0;
    // With <= an empty expression or a trailing "+" still yields an empty layer, which then fails
    // the name lookup instead of being passed over.
    while (start <= expr.size()) {
        size_t end = expr.find('+', start);
        if (end == std::string::npos) end = expr.size();
        const std::string layer = Trimmed(std::string_view(expr).substr(start, end - start));
        start = end + 1;
        const size_t nameEnd = std::min(layer.find_first_of("/:@"), layer.size());
        const std::string name = layer.substr(0, nameEnd);
        const auto found = book.Pictures.find(name);
        if (found == book.Pictures.end()) fail("no picture called " + name);
        // A copy, so that turns do not alter the book.
        ArtPicture p = found->second;
        std::map<char, char> recolour;
        int left = 0, top = 0;
        size_t i = nameEnd;
        // Turns apply from left to right, and their order matters: "/r/h" and "/h/r" give
        // different pictures.
        while (i < layer.size()) {
            const char op = layer[i];
            if (op == '/' && i + 1 < layer.size()) {
                const char t = layer[i + 1];
                if (t == 'r') {
                    p = Turned(p);
                } else if (t == 'h') {
                    for (auto& row : p.Rows)
                        std::reverse(row.begin(), row.end());
                } else if (t == 'v') {
                    std::reverse(p.Rows.begin(), p.Rows.end());
                } else {
                    fail("unknown turn /" + std::string(1, t));
                }
                i += 2;
            } else if (op == ':' && i + 2 < layer.size()) {
                // Looked up once per pixel by the picture's own character, so ":ab:ba" swaps two
                // colours.
                recolour[layer[i + 1]] = layer[i + 2];
                i += 3;
            } else if (op == '@') {
                const std::string at = layer.substr(i + 1);
                const size_t comma = at.find(',');
                if (comma == std::string::npos) fail("expected @x,y");
                left = TextToInt(at.substr(0, comma));
                top = TextToInt(at.substr(comma + 1));
                // The position takes the rest of the layer, so it has to be the last operator.
                i = layer.size();
            } else {
                fail("malformed layer " + layer);
            }
        }
        // Tested after the operators, as a quarter turn swaps width and height. A width of 5 fits
        // at x 8 (8 + 5 = 13) but not at x 9.
        if (left < 0 || top < 0 || left + p.Width > TileSide || top + p.Height > TileSide)
            fail("layer " + name + " reaches outside the tile");
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                char c = p.Rows[size_t(y)][size_t(x)];
                if (c == SeeThrough) continue;
                // See-through pixels are skipped before this, so they cannot be recoloured.
                // Recolouring to "~" does work and cuts a hole through the layers below.
                if (const auto r = recolour.find(c); r != recolour.end()) c = r->second;
                canvas[size_t(top + y)][size_t(left + x)] = c;
            }
    }
    std::array<uint32_t, 169> pixels{};
    for (int x = 0; x < TileSide; ++x)
        for (int y = 0; y < TileSide; ++y) {
            const char c = canvas[size_t(y)][size_t(x)];
            uint32_t colour = TransparentColour;
            if (c != SeeThrough) {
                const auto it = book.Colours.find(c);
                if (it == book.Colours.end()) fail(std::string("undefined colour ") + c);
                colour = it->second;
            }
            // Pixels are stored column by column: x 1, y 0 is at index 13.
            pixels[size_t(x * TileSide + y)] = colour;
        }
    return pixels;
}

} // namespace core
