#pragma once
// Moves a program into the data folder it works in: the one given with --data, the current
// folder when it is a data folder, else the user's own copy of the installed data.
#include <QString>

namespace platform {

// The installed data folder: <prefix>/share/quoxel beside the program's <prefix>/bin.
QString InstalledDataFolder();

// Changes into the working folder (making and updating the per-user copy when that is the
// one). Returns false after printing one line on stderr naming `program` and the fault.
// Needs a QCoreApplication for the program's own path.
bool EnterDataFolder(const char* program, const QString& requested);

// The help page `page` ("index.html"): in the data folder's help/, beside an installed program,
// or in the source tree next to a build. Empty when none is there.
QString FindHelpPage(const QString& page);

} // namespace platform
