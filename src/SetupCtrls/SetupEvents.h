#pragma once
// Event types of the setup controls. An event is assigned when it holds a callable.

#include <QString>
#include <cstdint>
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TRadioPanelChangeEvent = TNotifyEvent;
using TPCIEvent = std::function<QString(QObject* sender, int cardIndex)>;
using TCalibEvent = std::function<QString(QObject* sender, uint8_t channel, bool& itsAllBad)>;

// True when `o`'s class is exactly `name` (partners are recognised by class, not inheritance).
bool isExactClass(const QObject* o, const char* name);
