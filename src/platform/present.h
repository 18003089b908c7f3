#pragma once
// How the play window shows the drawing surface in a window of any size.
#include "core/settings.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace platform {

// Where a surface of `image`'s size lies in `room` (origin 0, 0): the largest rectangle of the
// surface's aspect that fits, centred; for Whole the largest whole enlargement that fits, centred
// (a room smaller than the surface gets the fitted rectangle).
QRect PresentedRect(QSize image, QSize room, core::ScalingMode mode);

// Draws `image` into `target`. A whole enlargement is nearest neighbour in every mode. Otherwise
// Sharp enlarges by nearest neighbour to the next whole factor and smooths that down to the
// target, so every edge between two source pixels is blended over one screen pixel at most;
// Smooth filters the image straight into the target.
void PresentImage(QPainter& painter, QRect target, const QImage& image, core::ScalingMode mode);

} // namespace platform
