// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, drawn from its SVG files by QtSvg, which the program links: no image plugin has
// to be found at run time. 24 px has a drawing of its own; the others share one whose edges meet whole
// pixels at 16, 32 and 48 px.
#pragma once

#include <QIcon>
#include <QImage>

namespace tabulon::qt {

// The icon at one size, on a transparent background.
QImage RenderIcon(int size);
// Every size the desktop asks for, 16 to 256 px.
QIcon ProgramIcon();

}  // namespace tabulon::qt
