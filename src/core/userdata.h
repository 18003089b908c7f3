#pragma once
// Where an installed program works: an installed data folder is shared and read-only, so each
// user plays and edits in a copy of it under $XDG_DATA_HOME/quoxel, made on the first start and
// brought up to date after an upgrade without touching what the user made or changed.
#include <string>

namespace core {

// The file in a data folder that marks it as one ("quoxel.grpa").
bool IsDataFolder(const std::string& folder);

// The folder a program works in. `requested` (the --data option) wins when not empty; then
// `current` when it is a data folder; then, when `installed` is a data folder, the per-user
// folder ($XDG_DATA_HOME/quoxel, or $HOME/.local/share/quoxel when XDG_DATA_HOME is empty or
// relative); otherwise `current`, where the program reports its missing files as it always has.
struct DataFolderChoice {
    std::string folder;
    bool perUser = false; // SyncUserData(installed, folder) is due before use
};
DataFolderChoice ChooseDataFolder(const std::string& requested, const std::string& current,
                                  const std::string& installed, const std::string& xdgDataHome,
                                  const std::string& home);

// Copies the installed data set into the user's folder, making it when needed. A file the user
// has not got is copied; a file still as it was installed is replaced by the installed one (new
// levels, tiles, help after an upgrade); a file the user changed is kept, and so is the settings
// file "quoxel.ini" once it exists. What was installed is remembered, with a hash of each file,
// in ".installed" inside the user's folder. Throws IoError naming the file that failed; files
// are replaced atomically, so a failure leaves each file whole.
struct SyncReport {
    int copied = 0;  // new to the user's folder
    int updated = 0; // replaced by a newer installed version
    int kept = 0;    // the user's own version kept
};
SyncReport SyncUserData(const std::string& installed, const std::string& user);

} // namespace core
