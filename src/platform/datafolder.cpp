/*
 * Settles where the program finds its files: EnterDataFolder makes the chosen data folder the
 * current one, and FindHelpPage looks there before it tries places relative to the executable. The
 * current folder is shared by the whole process, so a help page looked up before the change is
 * sought in the old one.
 */
#include "platform/datafolder.h"

#include "core/error.h"
#include "core/userdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace platform {

QString InstalledDataFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/quoxel");
}

bool EnterDataFolder(const char* program, const QString& requested) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const QString home = QDir::homePath();
    const core::DataFolderChoice choice = core::ChooseDataFolder(
        requested.toStdString(), QDir::currentPath().toStdString(),
        InstalledDataFolder().toStdString(), xdg ? xdg : "", home.toStdString());
    // Only the per-user folder is synchronised, and before the change into it; a requested folder
    // is used as it is.
    if (choice.perUser) {
        try {
            core::SyncUserData(InstalledDataFolder().toStdString(), choice.folder);
        } catch (const core::IoError& e) {
            std::fprintf(stderr, "%s: cannot make the data folder: %s\n", program, e.what());
            return false;
        }
    }
    if (!QDir::setCurrent(QString::fromStdString(choice.folder))) {
        std::fprintf(stderr, "%s: cannot change into %s\n", program, choice.folder.c_str());
        return false;
    }
    return true;
}

QString FindHelpPage(const QString& page) {
    const QString exe = QCoreApplication::applicationDirPath();
    // The first match wins. The docs entries climb one to three levels: from /a/build/bin,
    // "../../docs/help" is /a/docs/help.
    const QStringList candidates = {
        QDir::current().filePath("help/" + page),
        exe + "/../share/quoxel/help/" + page,
        exe + "/../docs/help/" + page,
        exe + "/../../docs/help/" + page,
        exe + "/../../../docs/help/" + page,
    };
    for (const QString& c : candidates) {
        const QFileInfo fi(c);
        if (fi.isFile()) return fi.canonicalFilePath();
    }
    return {};
}

} // namespace platform
