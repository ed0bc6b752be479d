#pragma once
// The timers of what moves on screen: the frames of the sprite and archive
// editors' animations, the preview's unit and its walk, the sound position.

#include <QObject>
#include <QTimer>

// A timer kept to the millisecond. Qt's default timer may be up to 5 % off
// to save wake-ups (a 240 ms one fires every 250 ms), so an animation whose
// frames follow the clock would skip one now and then, and one that counts
// ticks would run slow.
QTimer* NewAnimationTimer(QObject* parent, int intervalMs);
