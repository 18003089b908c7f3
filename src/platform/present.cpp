#include "platform/present.h"

#include <QPainter>
#include <algorithm>

namespace platform {

QRect PresentedRect(QSize image, QSize room, core::ScalingMode mode) {
    if (image.isEmpty() || room.isEmpty()) return {};
    QSize shown = image.scaled(room, Qt::KeepAspectRatio);
    if (mode == core::ScalingMode::Whole) {
        const int factor = std::min(room.width() / image.width(), room.height() / image.height());
        if (factor >= 1) shown = image * factor;
    }
    return QRect(QPoint((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2),
                 shown);
}

void PresentImage(QPainter& painter, QRect target, const QImage& image, core::ScalingMode mode) {
    if (image.isNull() || target.isEmpty()) return;
    const bool whole = target.width() % image.width() == 0 && target.height() % image.height() == 0;
    const bool larger = target.width() > image.width() && target.height() > image.height();
    if (whole || mode == core::ScalingMode::Smooth || !larger) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
        painter.drawImage(target, image);
        return;
    }
    // The next whole factor up, then one filtered step down to the target: less than a halving,
    // so each screen pixel covers at most one edge of the enlarged picture.
    const int factor = std::max((target.width() + image.width() - 1) / image.width(),
                                (target.height() + image.height() - 1) / image.height());
    const QImage enlarged =
        image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(target.topLeft(), enlarged.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation));
}

} // namespace platform
