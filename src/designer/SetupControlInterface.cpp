#include "SetupControlInterface.h"

#include "DesignMode.h"

#include <QIcon>
#include <QWidget>

SetupControlInterface::SetupControlInterface(const QString& className, const QString& header,
                                             bool container, const QString& toolTip,
                                             Factory factory, QObject* parent)
    : QObject(parent), className_(className), header_(header), container_(container),
      toolTip_(toolTip), factory_(std::move(factory)) {
}

QIcon SetupControlInterface::icon() const {
    return QIcon();
}

QWidget* SetupControlInterface::createWidget(QWidget* parent) {
    QWidget* control = factory_(parent);
    toolkit::setDesignMode(control);
    // The designer draws every control, also those the program keeps hidden: the option panel
    // hides itself at its first paint, the supporter stays as its placeholder.
    control->setVisible(true);
    return control;
}

QString SetupControlInterface::domXml() const {
    // The name a new control gets in a form; its size is the control's own after construction.
    QString name = className_.mid(1);
    name[0] = name[0].toLower();
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
        .arg(className_, name);
}
