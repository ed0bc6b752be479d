/*
 * Builds a precise timer owned by its parent and returned stopped.
 */
#include "ui/animation_timer.h"

QTimer* NewAnimationTimer(QObject* parent, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    return timer;
}
