// Painters that no dispatcher of CDrawMain::Paint reaches yet; the fuzz
// target calls one of them a run on the full-screen buffer.
#pragma once

#include <span>

class CDrawMain;
class CDC;

using DirectPainter = void (*)(CDrawMain& draw, CDC* fullScreen);

// A table row: one call of a CDrawMain painter on the buffer `dc`.
#define VELKA_PAINTER(call) [](CDrawMain& draw, CDC* dc) { draw.call; }

// The setup pages and the phone's setup screens (DirectPainters.cpp).
std::span<const DirectPainter> SetupPainters();
// The menus, popups, lists and phone screens (ListPainters.cpp).
std::span<const DirectPainter> ListPainters();
