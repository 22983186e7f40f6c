// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs from the program's templates: any DialogTemplate becomes a fixed-size QDialog whose
// controls stand where the template's dialog units put them, driven by the program's DialogProcedure.
#pragma once

#include <QFont>
#include <QWidget>

#include "platform/dialog.h"

namespace tabulon::qt {

// The font a template asks for, with the faces of this system ("MS Sans Serif" is DejaVu Sans).
QFont DialogFont(const DialogTemplate& dialog);

// Dialog units of a font: x units are a quarter of the average character width, y units an eighth of
// the character height. The average width is that of the 52 letters, as the dialog manager counts it.
struct DialogUnits {
  int averageCharWidth = 0;
  int charHeight = 0;
  int X(int units) const;
  int Y(int units) const;
};
DialogUnits UnitsOf(const QFont& font);

// Runs the dialog modally over the owner (none when null); returns the result given to End.
// The dialog's objectName is the template's name; each control's is "control" + its id, and it carries
// its id in the property "controlId".
int RunTemplateDialog(QWidget* owner, const DialogTemplate& dialog, DialogProcedure& procedure);

}  // namespace tabulon::qt
