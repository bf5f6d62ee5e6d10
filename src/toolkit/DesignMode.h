#pragma once
// Design mode: a control edited in Qt Designer. The designer plugin marks each control it creates;
// the program never does, so its controls always behave as at run time.

class QObject;

namespace toolkit {

void setDesignMode(QObject* control);
bool inDesignMode(const QObject* control);

} // namespace toolkit
