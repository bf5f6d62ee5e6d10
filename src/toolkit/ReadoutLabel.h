#pragma once
// A label that shows a reading or a judgement of one. A class of its own so that assistive
// technology gets ReadoutAccessible for it rather than a plain label's interface.

#include <QLabel>

namespace toolkit {

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(QWidget* parent = nullptr);
};

} // namespace toolkit
