/*
 * Fixes the byte layout of tile and palette files by writing them, comparing raw bytes and reading
 * them back. A tile file holds a magic, the largest column and row, then the pixels column by
 * column. A palette file holds a magic, a count, the colours and then one mark byte per colour.
 * Malformed input must throw IoError before the target object is changed.
 */
#include "core/tilefile.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/tiles.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tilefile_test_" + name;
}

// Takes exactly four bytes of the magic, so its closing zero byte is included. A negative field is
// stored as its 32-bit pattern: -1 becomes four 0xFF bytes.
std::string Header(const char* magic, std::initializer_list<int32_t> fields) {
    std::string out(magic, 4);
    for (int32_t f : fields)
        PutU32LE(out, uint32_t(f));
    return out;
}

} // namespace

TEST(TileFile, ThirteenByThirteenTile) {
    std::array<uint32_t, 169> pixels{};
    // Each pixel gets its own value with unequal bytes, such as 0x0E1C2A for pixel 14, so swapped
    // bytes or misplaced pixels show.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i) * 0x010203u;
    const std::string path = TempPath("13.t24");
    WriteTile13(path, pixels);
    const std::string bytes = ReadFileBytes(path);
    // 12 bytes of header and 169 pixels of 4 bytes.
    ASSERT_EQ(bytes.size(), 688u);
    EXPECT_EQ(bytes, Header("T24\0", {12, 12}) + bytes.substr(12));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Pixel 14 is 1 * 13 + 1, which is column 1, row 1, and the cell checked again after reading.
    EXPECT_EQ(GetU32LE(p + 12 + 4 * 14), pixels[14]); // column order, as the tile table holds it

    TilePicture picture;
    ReadTileFile(path, picture);
    EXPECT_EQ(picture.MaxX, 12);
    EXPECT_EQ(picture.MaxY, 12);
    EXPECT_EQ(picture.PictureCells[1][1], pixels[14]);
    EXPECT_EQ(picture.PictureCells[12][12], pixels[168]);
}

TEST(TileFile, WidePictureRoundTripKeepsSpecialColours) {
    TilePicture picture;
    // MaxX and MaxY are the largest indexes, not sizes: 29 and 0 mean 30 columns and one row.
    picture.MaxX = 29;
    picture.MaxY = 0;
    for (int x = 0; x < 30; ++x)
        picture.PictureCells[size_t(x)][0] = 0x00112233u + uint32_t(x);
    picture.PictureCells[0][0] = TransparentColour;
    picture.PictureCells[1][0] = DarkerColour;
    picture.PictureCells[2][0] = LighterColour;
    picture.PictureCells[0][1] = 0xDEADBEEF; // outside the picture: not saved

    const std::string path = TempPath("wide.t24");
    WriteTileFile(path, picture);
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 12u + 30 * 4);
    EXPECT_EQ(bytes.substr(0, 12), Header("T24\0", {29, 0}));

    TilePicture back;
    // Only the cells up to MaxX and MaxY are overwritten, so a caller who reuses a picture finds
    // old values beyond them.
    back.PictureCells[0][1] = 77; // cells outside the read picture keep what they held
    ReadTileFile(path, back);
    EXPECT_EQ(back.MaxX, 29);
    EXPECT_EQ(back.MaxY, 0);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(back.PictureCells[size_t(x)][0], picture.PictureCells[size_t(x)][0]);
    // The literal values tie the special colours to the file format. Comparing with the constants
    // alone would still pass if a constant changed, yet older files would then read differently.
    EXPECT_EQ(back.PictureCells[0][0], 0x00FEFE00u);
    EXPECT_EQ(back.PictureCells[1][0], 0x00FDFD00u);
    EXPECT_EQ(back.PictureCells[2][0], 0x00FCFC00u);
    EXPECT_EQ(back.PictureCells[0][1], 77u);
}

// The limits are checked on the full 32-bit fields: 256 has a low byte of 0 and must not pass for
// height 0, and adding one to 0x7FFFFFFF would overflow.
TEST(TileFile, MalformedTilesAreRefusedAndLeaveThePicture) {
    const std::string cells4(4 * 4, '\x05');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header cut", Header("T24\0", {1}).substr(0, 10)},
        {"width 31", Header("T24\0", {30, 0}) + std::string(31 * 4, '\0')},
        {"height 256 (low byte 0)", Header("T24\0", {0, 256}) + std::string(4096, '\0')},
        {"negative", Header("T24\0", {-1, 0})},
        {"huge", Header("T24\0", {0x7FFFFFFF, 0x7FFFFFFF})},
        {"one cell short", Header("T24\0", {1, 1}) + cells4.substr(4)},
    };
    for (const Case& c : cases) {
        TilePicture picture;
        picture.PictureCells[0][0] = 9;
        EXPECT_THROW(ParseTileFile(c.bytes, picture), IoError) << c.what;
        // A fresh picture has 8 in both fields, so 8 shows that the refused header was not taken
        // over.
        EXPECT_EQ(picture.MaxX, 8) << c.what;
        EXPECT_EQ(picture.MaxY, 8) << c.what;
        EXPECT_EQ(picture.PictureCells[0][0], 9u) << c.what;
    }
    // Wrong magic and trailing bytes are read as a tile all the same.
    TilePicture picture;
    // The 2 by 2 picture needs 12 + 16 bytes, and what follows is ignored.
    ParseTileFile(Header("XXXX", {1, 1}) + cells4 + "tail", picture);
    EXPECT_EQ(picture.MaxX, 1);
    EXPECT_EQ(picture.PictureCells[1][1], 0x05050505u);
    EXPECT_THROW(ReadTileFile(TempPath("absent.t24"), picture), IoError);
}

TEST(PaletteFile, EmptyAndMarkedPalettes) {
    TilePalette empty;
    const std::string emptyPath = TempPath("empty.p24");
    WritePaletteFile(emptyPath, empty);
    EXPECT_EQ(ReadFileBytes(emptyPath), Header("P24\0", {0}));

    TilePalette palette;
    // Colours and marks are used from index 1, so a count of 3 covers entries 1 to 3.
    palette.Count = 3;
    palette.Colours[1] = TransparentColour;
    palette.Colours[2] = 0x00ABCDEF;
    palette.Colours[3] = LighterColour;
    palette.Marks[2] = 1;
    palette.Colours[4] = 0x123456; // beyond the count: not saved
    const std::string path = TempPath("three.p24");
    WritePaletteFile(path, palette);
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 8u + 12 + 3);
    EXPECT_EQ(bytes.substr(0, 8), Header("P24\0", {3}));
    // The marks begin at 8 + 3 * 4 = 20. The explicit length keeps the leading zero byte.
    EXPECT_EQ(bytes.substr(20), std::string("\0\1\0", 3));

    TilePalette back;
    back.Count = 9;
    ReadPaletteFile(path, back);
    EXPECT_EQ(back.Count, 3);
    EXPECT_EQ(back.Colours[1], TransparentColour);
    EXPECT_EQ(back.Colours[2], 0x00ABCDEFu);
    EXPECT_EQ(back.Colours[3], LighterColour);
    EXPECT_EQ(back.Marks[1], 0);
    EXPECT_EQ(back.Marks[2], 1);
    EXPECT_EQ(back.Marks[3], 0);

    // Reading an empty palette into a filled one must bring its count down to 0.
    ReadPaletteFile(emptyPath, back);
    EXPECT_EQ(back.Count, 0);
}

// The case with 1025 colours brings all the bytes it needs, so it is the limit of 1024 that
// refuses it. The last case has its two colours but not the two mark bytes.
TEST(PaletteFile, MalformedPalettesAreRefusedAndLeaveThePalette) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no count", std::string("P24\0", 4)},
        {"negative", Header("P24\0", {-1})},
        {"1025 colours", Header("P24\0", {1025}) + std::string(1025 * 5, '\0')},
        {"a million", Header("P24\0", {1000000})},
        {"marks missing", Header("P24\0", {2}) + std::string(8, '\1')},
    };
    for (const Case& c : cases) {
        TilePalette palette;
        palette.Count = 1;
        palette.Colours[1] = 42;
        EXPECT_THROW(ParsePaletteFile(c.bytes, palette), IoError) << c.what;
        EXPECT_EQ(palette.Count, 1) << c.what;
        EXPECT_EQ(palette.Colours[1], 42u) << c.what;
    }
    TilePalette full;
    // Each entry takes 5 bytes, four of colour and one of mark. A full palette uses index 1024, so
    // the arrays need one element more than the limit.
    ParsePaletteFile(Header("P24\0", {1024}) + std::string(1024 * 5, '\1'), full);
    EXPECT_EQ(full.Count, 1024);
    EXPECT_EQ(full.Colours[1024], 0x01010101u);
    EXPECT_EQ(full.Marks[1024], 1);
}
