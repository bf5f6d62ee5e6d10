#pragma once
// Texts of the setup supporter: header line, help text (RTF), support text, help window scale.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace core {

QString headerText(const QString& cardName, bool bSeries, bool cardFound);

QByteArray helpRtf(const QString& companyName, const QString& cardName, bool bSeries,
                   bool multiPort, bool listsCards);

QString techSupportText(const QString& companyName, const QString& callHow);

// Grows the help window on large screens, never shrinks it.
double helpScaleFactor(const QSize& screen);
QSize scaledClientSize(const QSize& client, double factor);

} // namespace core
