#pragma once
// The programs' icons (dist/icons, drawn into the build as resources) for their windows.
#include <QIcon>
#include <QString>

namespace platform {

// The icon of the program with this desktop id ("org.quoxel.QuoxEdit"): the built-in picture,
// else the icon theme's; a null icon when neither has it.
QIcon ProgramIcon(const QString& id);
// Every window of the program shows that icon from now on.
void SetProgramIcon(const QString& id);

} // namespace platform
