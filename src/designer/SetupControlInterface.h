#pragma once
// One setup control as Qt Designer offers it: its class, header, look in the widget box and the
// factory that makes it. Every control made here is in design mode.

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

class SetupControlInterface : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    SetupControlInterface(const QString& className, const QString& header, bool container,
                          const QString& toolTip, Factory factory, QObject* parent);

    QString name() const override { return className_; }
    QString group() const override { return QStringLiteral("Setup Controls"); }
    QString toolTip() const override { return toolTip_; }
    QString whatsThis() const override { return toolTip_; }
    QString includeFile() const override { return header_; }
    QIcon icon() const override;
    bool isContainer() const override { return container_; }
    QWidget* createWidget(QWidget* parent) override;
    QString domXml() const override;
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }

private:
    QString className_;
    QString header_;
    bool container_ = false;
    QString toolTip_;
    Factory factory_;
    bool initialized_ = false;
};
