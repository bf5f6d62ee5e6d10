#pragma once
// The "Setup Controls" collection of Qt Designer: the board image, option panel, jumper,
// highlight spot and setup supporter.

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

class SetupControls : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit SetupControls(QObject* parent = nullptr);

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    QList<QDesignerCustomWidgetInterface*> widgets_;
};
