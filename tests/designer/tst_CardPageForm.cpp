// The card page's form file as Qt Designer sees it: loaded by QUiLoader with the Setup Controls
// plugin, it builds the same tree as the program (names, classes, parents, places, sizes, texts,
// fonts and the values the form gives).
#include "../QuietDriver.h"
#include "TMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QTest>
#include <QUiLoader>

namespace {

// The values a form can give a widget, as text: its class's own published properties (those of
// the setup controls) and the standard ones the card page's form uses.
QStringList valuesOf(const QWidget* w) {
    QStringList values;
    const QMetaObject* mo = w->metaObject();
    const bool control = QByteArray(mo->className()).startsWith('T');
    for (int i = control ? mo->propertyOffset() : mo->propertyCount(); i < mo->propertyCount();
         ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = p.read(w);
        QString text;
        if (v.typeId() == QMetaType::QPixmap)
            text =
                QString("%1x%2").arg(v.value<QPixmap>().width()).arg(v.value<QPixmap>().height());
        else if (v.typeId() == QMetaType::QStringList)
            text = v.toStringList().join('|');
        else if (p.isEnumType())
            text = QString::number(v.toInt());
        else
            text = v.toString();
        values << QString("%1=%2").arg(p.name(), text);
    }
    for (const char* name : {"text", "wordWrap", "alignment", "frameShape", "frameShadow",
                             "autoFillBackground", "title"}) {
        const QVariant v = w->property(name);
        if (v.isValid())
            values << QString("%1=%2").arg(name, v.toString().isEmpty() && v.canConvert<int>()
                                                     ? QString::number(v.toInt())
                                                     : v.toString());
    }
    if (auto* box = qobject_cast<const QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        values << "items=" + items.join('|');
    }
    const QFont f = w->font();
    values << QString("font=%1%2").arg(f.family(), f.bold() ? " bold" : "");
    return values;
}

QStringList menuOf(const QMenuBar* bar) {
    QStringList items;
    for (QAction* top : bar->actions()) {
        items << top->text();
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                items << "  " + a->objectName() + " " + a->text();
    }
    return items;
}

} // namespace

class tst_CardPageForm : public QObject {
    Q_OBJECT

private slots:
    void loaderBuildsTheProgramsTree() {
        QUiLoader loader;
        loader.clearPluginPaths(); // this build's plugin, not an installed one
        loader.addPluginPath(QStringLiteral(SETUP_CONTROLS_PLUGIN_DIR));
        QVERIFY2(loader.availableWidgets().contains("TBoardImage"),
                 qPrintable(loader.errorString()));
        QFile file(QStringLiteral(CARD_PAGE_FORM));
        QVERIFY(file.open(QIODevice::ReadOnly));
        loader.setWorkingDirectory(QFileInfo(file).dir()); // the pictures beside the sources
        QScopedPointer<QWidget> loaded(loader.load(&file));
        QVERIFY2(loaded, qPrintable(loader.errorString()));
        TMainForm page(quietDriver(0xFF, 0xFFFF));

        QCOMPARE(loaded->objectName(), page.objectName());
        QCOMPARE(loaded->windowTitle(), page.windowTitle());
        QCOMPARE(loaded->size(), QSize(831, 646)); // the restored size
        QCOMPARE(loaded->font().family(), page.font().family());
        QCOMPARE(menuOf(loaded->findChild<QMenuBar*>("MainMenu1")),
                 menuOf(page.findChild<QMenuBar*>("MainMenu1")).mid(0, 1) +
                     menuOf(page.findChild<QMenuBar*>("MainMenu1")).mid(2));
        const QList<QWidget*> formWidgets = loaded->findChildren<QWidget*>();
        int compared = 0;
        for (QWidget* w : formWidgets) {
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") ||
                qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w) || !w->parentWidget() ||
                qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            const QString name = w->objectName();
            auto* mine = page.findChild<QWidget*>(name);
            QVERIFY2(mine, qPrintable(name));
            QString formClass = w->metaObject()->className();
            const QString myClass = mine->metaObject()->className();
            // A class outside the plugin (the toolkit's ellipse and readouts) is built as the
            // base the form names for it.
            if (myClass == "toolkit::EllipseShape")
                QCOMPARE(formClass, QStringLiteral("QWidget"));
            else if (myClass == "toolkit::ReadoutLabel")
                QCOMPARE(formClass, QStringLiteral("QLabel"));
            else
                QCOMPARE(formClass, myClass);
            QCOMPARE(w->parentWidget()->objectName(), mine->parentWidget()->objectName());
            QCOMPARE(w->pos(), mine->pos());
            // Labels and boxes take the size of their texts in the font in use at run time.
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QComboBox*>(w))
                QCOMPARE(w->size(), mine->size());
            if (myClass != "toolkit::EllipseShape")
                QCOMPARE(valuesOf(w), valuesOf(mine));
            ++compared;
        }
        QCOMPARE(compared, 42); // the client area and every component on it, the menu aside
    }
};

QTEST_MAIN(tst_CardPageForm)
#include "tst_CardPageForm.moc"
