#pragma once
// Event types of the setup controls. An event is assigned when it holds a callable.

#include <QString>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TRadioPanelChangeEvent = TNotifyEvent;
using TPCIEvent = std::function<QString(QObject* sender, int cardIndex)>;
using TCalibEvent = std::function<QString(QObject* sender, uint8_t channel, bool& itsAllBad)>;
// A button pressed or released over a control, at (x, y) in the control's coordinates.
using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                       Qt::KeyboardModifiers shift, int x, int y)>;
// The pointer moved over a control, with the buttons that are held.
using TMouseMoveEvent = std::function<void(QObject* sender, Qt::MouseButtons buttons,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

// True when `o`'s class is exactly `name` (partners are recognised by class, not inheritance).
bool isExactClass(const QObject* o, const char* name);
