// Painters that no dispatcher of CDrawMain::Paint reaches yet; the fuzz
// target calls them directly on the full-screen buffer.
#pragma once

class CDrawMain;
class CDC;

void PaintDirectly(CDrawMain& draw, CDC* fullScreen);
// The menus, popups, lists and phone screens (ListPainters.cpp).
void PaintListsDirectly(CDrawMain& draw, CDC* fullScreen);
