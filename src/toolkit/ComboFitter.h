#pragma once
// Keeps a combo box at least as wide as laid out, and wide enough that its edit field shows
// each item whole in the font in use (the box grows to the right). Owned by the box.

#include <QObject>

class QComboBox;

namespace toolkit {

class ComboFitter : public QObject {
    Q_OBJECT
public:
    explicit ComboFitter(QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QComboBox* box_;
    int laidOut_;
};

} // namespace toolkit
