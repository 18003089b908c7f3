#pragma once
// Small helpers for the tile editor's model tests: pictures written as rows of letters.
#include "tilepaint/tilepaint.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tilepaint_test {

// Each letter one colour; rows top to bottom. Sets the size as "Actualize" would.
inline void SetPicture(tilepaint::TileEditor& e, const std::vector<std::string>& rows,
                       const std::map<char, uint32_t>& colours) {
    e.SetWidthText(std::to_string(rows[0].size()));
    e.SetHeightText(std::to_string(rows.size()));
    e.ActualizePictureSize();
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            e.picture.PictureCells[x][y] = colours.at(rows[y][x]);
    e.RedrawTile();
}

inline std::vector<std::string> Rows(const tilepaint::TileEditor& e,
                                     const std::map<char, uint32_t>& colours) {
    std::vector<std::string> rows;
    for (int y = 0; y <= e.picture.MaxY; ++y) {
        std::string row;
        for (int x = 0; x <= e.picture.MaxX; ++x) {
            char letter = '?';
            for (const auto& [l, c] : colours)
                if (c == e.picture.PictureCells[size_t(x)][size_t(y)]) letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Points the pointer at a cell's top-left pixel.
inline void PointAt(tilepaint::TileEditor& e, int x, int y) {
    e.DrawBlock(x * (e.BlockWidth + 1), y * (e.BlockHeight + 1));
}

inline void Click(tilepaint::TileEditor& e, int x, int y,
                  tilepaint::Button b = tilepaint::Button::Left) {
    PointAt(e, x, y);
    e.BeginDrawing(b);
    e.EndDrawing();
}

// A fresh empty folder under the system's temporary folder.
inline std::filesystem::path TempDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("tilepaint_test_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace tilepaint_test
