#include "platform/icon.h"

#include <QApplication>
#include <QFile>

namespace platform {

QIcon ProgramIcon(const QString& id) {
    const QString built = ":/icons/" + id + ".png";
    // Installed programs find the same icon in the theme when a build had no SVG renderer.
    return QFile::exists(built) ? QIcon(built) : QIcon::fromTheme(id);
}

void SetProgramIcon(const QString& id) {
    QApplication::setWindowIcon(ProgramIcon(id));
}

} // namespace platform
