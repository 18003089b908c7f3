#pragma once
// Sprite codes: the special kind of a cell (TCell::Sprite). The game's rules, the map reader and
// writer, the map checker and the editor all name them from here, so no rule compares a sprite
// with a bare number.
//
// What the three tags mean for each sprite ("-": unused, 0 in a saved map). "link" ties cells
// together by equal LT; "toggle" is the tile a layer toggles with (see ToggleDown below).
//
// Code   Name               HT                         LT                   ST
// 0      Plain              -                          -                    -
// 1..4   WormStart(n)       -                          -                    -
// 5..8   WormDirection(n)   the worm points from here towards its start cell
// 9..17  CoinPlace(n)       trigger: effect's sprite   1..16: trigger LT    trigger: effect's LT
//                           (with LT 0 or above 16 the cell is coin n's place instead)
// 18     Teleport           0 edge jump; else target   -                    1..4 heads, 11..14 turn
// 19     TeleportTarget     -                          link for teleports   -
// 20..23 ArrowUp..ArrowLeft uses left, 0 unlimited     0 all worms; else n  -
// 24     Reverser           -                          -                    -
// 25     Stop               -                          -                    -
// 26     Inert              InertOneShot/CoinFlees     trigger (one-shot)   coin (dodging)
// 27     Switch             bits SwitchBlocks/Linked   link                 toggle
// 28     SwitchedCell       Layer{Ground,Builds,Cover} link                 toggle
// 29     OneShotSwitch      as Switch                  link                 toggle
// 30     Gate               -                          link                 Builds when closed
// 31     ConverterToStop    new sprite of its cells    link                 toggle
// 32     ConverterToInert   new sprite of its cells    link                 toggle
// 33     TrailerTrack       Trailer{Start..Cover} role trailer 1..5         the role's value
// 34     ControlsChanger    uses left, 0 unlimited     -                    Controls{Normal..}
// 35     TriggerParams      effect's HT                trigger              effect's ST
// 36     Key                bits Key{Ground,..,Cover}  key kind 1..8        toggle
// 37     Lock               key kind 1..8              link                 -
// 38     ConverterParams    Param{LT,HT,ST}            link                 the new tag's value
// 39     Deadly             -                          -                    -
#include <cstdint>

namespace core::sprites {

constexpr uint16_t Plain = 0;
constexpr uint16_t FirstWormStart = 1; // worm n's start cell is n
constexpr uint16_t LastWormStart = 4;
constexpr uint16_t FirstWormDirection = 5; // worm n's direction cell is n + 4
constexpr uint16_t LastWormDirection = 8;
constexpr uint16_t FirstCoinPlace = 9; // coin n's place is n + 8
constexpr uint16_t LastCoinPlace = 17;
constexpr uint16_t Teleport = 18;
constexpr uint16_t TeleportTarget = 19;
constexpr uint16_t ArrowUp = 20;
constexpr uint16_t ArrowRight = 21;
constexpr uint16_t ArrowDown = 22;
constexpr uint16_t ArrowLeft = 23;
constexpr uint16_t Reverser = 24;
constexpr uint16_t Stop = 25;
constexpr uint16_t Inert = 26; // consumed specials; a trigger modifier while a map is read
constexpr uint16_t Switch = 27;
constexpr uint16_t SwitchedCell = 28;
constexpr uint16_t OneShotSwitch = 29;
constexpr uint16_t Gate = 30;
constexpr uint16_t ConverterToStop = 31;
constexpr uint16_t ConverterToInert = 32;
constexpr uint16_t TrailerTrack = 33;
constexpr uint16_t ControlsChanger = 34;
constexpr uint16_t TriggerParams = 35;
constexpr uint16_t Key = 36;
constexpr uint16_t Lock = 37;
constexpr uint16_t ConverterParams = 38;
constexpr uint16_t Deadly = 39;
constexpr uint16_t Highest = 39; // the last code the game gives a meaning
// Map files store codes 1..MaxStored; codes above Highest mean nothing to the game.
constexpr uint16_t MaxStored = 128;

constexpr uint16_t WormStart(int worm) {
    return uint16_t(FirstWormStart + worm - 1);
}
constexpr uint16_t WormDirection(int worm) {
    return uint16_t(FirstWormDirection + worm - 1);
}
constexpr uint16_t CoinPlace(int coin) {
    return uint16_t(FirstCoinPlace + coin - 1);
}

constexpr bool IsWormStart(int s) {
    return s >= FirstWormStart && s <= LastWormStart;
}
constexpr bool IsWormDirection(int s) {
    return s >= FirstWormDirection && s <= LastWormDirection;
}
constexpr bool IsCoinPlace(int s) {
    return s >= FirstCoinPlace && s <= LastCoinPlace;
}
// The coin 1..9 of a coin place.
constexpr int CoinOfPlace(int s) {
    return s - FirstCoinPlace + 1;
}
// Where a teleport's HT may send a worm.
constexpr bool IsTeleportEnd(int s) {
    return s == Teleport || s == TeleportTarget;
}
constexpr bool IsArrow(int s) {
    return s >= ArrowUp && s <= ArrowLeft;
}
// The direction code of an arrow: 1 up, 2 right, 3 down, 4 left.
constexpr int ArrowCode(int s) {
    return s - ArrowUp + 1;
}
// Cells whose entering runs the switch procedure.
constexpr bool IsSwitch(int s) {
    return s == Switch || s == OneShotSwitch || s == ConverterToStop || s == ConverterToInert;
}
constexpr bool IsConverter(int s) {
    return s == ConverterToStop || s == ConverterToInert;
}
// Cells a switch changes the look of: a worm's segments on them are redrawn, and converters
// turn them into their new sprite.
constexpr bool IsSwitched(int s) {
    return s == SwitchedCell || s == Gate;
}
constexpr bool IsKnown(int s) {
    return s >= Plain && s <= Highest;
}

// ---- Tag values ---------------------------------------------------------------------------

// ST of a toggled layer: step the tile number down, or back up, instead of swapping.
constexpr uint16_t ToggleDown = 666;
constexpr uint16_t ToggleUp = 667;
constexpr bool IsToggleStep(int st) {
    return st == ToggleDown || st == ToggleUp;
}

// Switch and OneShotSwitch HT bits.
constexpr uint16_t SwitchBlocks = 1; // the switch is also a wall
constexpr uint16_t SwitchLinked = 2; // the other switches of its link flip with it

// SwitchedCell HT: the layer it toggles.
constexpr uint16_t LayerGround = 1;
constexpr uint16_t LayerBuilds = 2;
constexpr uint16_t LayerCover = 3;

// Key HT bits: the layers it toggles once taken.
constexpr uint16_t KeyGround = 1;
constexpr uint16_t KeyBuilds = 2;
constexpr uint16_t KeyCover = 4;

// Inert HT while a map is read.
constexpr uint16_t InertOneShot = 1;   // trigger LT fires once only
constexpr uint16_t InertCoinFlees = 2; // coin ST dodges

// ConverterParams HT: which of the converted cells' tags ST gives.
constexpr uint16_t ParamLT = 1;
constexpr uint16_t ParamHT = 2;
constexpr uint16_t ParamST = 3;

// ControlsChanger ST, on the worm's own keys.
constexpr uint16_t ControlsNormal = 0;   // all keys back as they were
constexpr uint16_t ControlsSwapped = 1;  // up with down, left with right
constexpr uint16_t ControlsRotated = 2;  // up with left, down with right
constexpr uint16_t ControlsMirrored = 3; // rotated, then left with right

// TrailerTrack HT: the cell's role for trailer LT.
constexpr uint16_t TrailerStart = 1;   // ST: its Builds tile
constexpr uint16_t TrailerHeading = 2; // it starts towards here; ST: its sprite
constexpr uint16_t TrailerTurn = 3;    // ST: 1 up, 2 right, 3 down, 4 left
constexpr uint16_t TrailerHT = 4;      // ST: its HT
constexpr uint16_t TrailerLT = 5;      // ST: its LT
constexpr uint16_t TrailerST = 6;      // ST: its ST
constexpr uint16_t TrailerCover = 7;   // ST: its Cover tile

// Map files store these STs as tile references, so a map keeps its pictures in a catalogue of
// another order: the switch family's tile to toggle with (not a step) and a trailer's tiles.
constexpr bool StIsTile(int s, int ht, int st) {
    if (s >= Switch && s <= ConverterToInert) return !IsToggleStep(st);
    return s == TrailerTrack && (ht == TrailerStart || ht == TrailerCover);
}

} // namespace core::sprites
