#pragma once
// Pixel-art text: the readable source form of the default tiles and sprite pictures.
//
// An art text holds colour definitions and pictures:
//   # a comment
//   colour g 3a8a3a          one character, the colour as RRGGBB (web order)
//   picture grass            then rows of equal length (at most 13), ended by an empty line
//   ggGgg...
// "~" is reserved for a see-through cell and needs no definition.
//
// A picture expression builds one 13 x 13 picture from layers joined by "+", each drawn over
// the ones before with its "~" cells left out:
//   NAME[/r|/h|/v ...][:ab ...][@x,y]
// "/r" turns the layer a quarter clockwise, "/h" mirrors it left-right, "/v" top-bottom;
// ":ab" draws character a as b; "@x,y" puts its top-left corner at column x, row y (0-based).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct ArtPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::string> Rows; // Height rows of Width characters
};

struct ArtBook {
    std::map<char, uint32_t> Colours; // character -> colour value 0x00BBGGRR
    std::vector<char> ColourOrder;    // characters in order of definition
    std::map<std::string, ArtPicture> Pictures;
};

// Adds the text's colours and pictures to the book. Throws IoError naming `source` and the line
// on a malformed line, a redefined colour or picture, or rows of unequal length or more than 13.
void ParseArtText(std::string_view text, const std::string& source, ArtBook& book);

// The picture of an expression, column by column as tiles hold their pixels; see-through cells
// are TransparentColour. Throws IoError naming `source` for an unknown picture, an undefined
// colour character or a malformed expression.
std::array<uint32_t, 169> ComposeArt(const ArtBook& book, std::string_view expression,
                                     const std::string& source);

// 0x00BBGGRR from "RRGGBB"; false when the text is not six hex digits.
bool ParseWebColour(std::string_view text, uint32_t& colour);

} // namespace core
