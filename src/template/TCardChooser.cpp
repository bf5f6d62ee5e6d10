/*
 * A modal dialog for picking a card: the constructor lists each card's text, preselects a row,
 * sizes the list to its content and ties the OK button's state to the selection. chosen reads the
 * result once the dialog has ended.
 */
#include "TCardChooser.h"

#include "AboveAll.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TCardChooser::TCardChooser(const QList<core::CalibrationCard>& cards, int selected, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CardChooser"));
    setWindowTitle(QStringLiteral("Begin Calibration"));
    // Above the pinned calibration popup, which stays on top of the program's other windows.
    toolkit::standAboveAll(this);
    setModal(true);

    Prompt = new QLabel(QStringLiteral("Which card do you want to calibrate?"), this);
    Prompt->setObjectName(QStringLiteral("CardChooserPrompt"));

    CardList = new QListWidget(this);
    CardList->setObjectName(QStringLiteral("CardList"));
    CardList->setSelectionMode(QAbstractItemView::SingleSelection);
    int widest = 0;
    const QFontMetrics metrics(CardList->font());
    for (const core::CalibrationCard& card : cards) {
        CardList->addItem(card.text());
        widest = std::max(widest, metrics.horizontalAdvance(card.text()));
    }
    // A selected row outside the list leaves no current row, so OK starts disabled until the user
    // picks one.
    if (selected >= 0 && selected < CardList->count())
        CardList->setCurrentRow(selected);
    // Every line whole, and every card in sight up to eight of them, without empty rows below.
    const int rows = std::clamp(int(cards.size()), 1, 8);
    // Example: 3 cards give 3 rows, 12 give 8 with the rest scrolled, and none gives 1. The width
    // adds both frames and 24 pixels to the widest card text.
    CardList->setMinimumWidth(widest + 2 * CardList->frameWidth() + 24);
    // With rows 16 pixels high and a 1-pixel frame, 3 cards make 3 × 16 + 2 + 2 = 52.
    CardList->setFixedHeight(rows * CardList->sizeHintForRow(0) + 2 * CardList->frameWidth() + 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("CardChooserButtons"));
    OkButton = buttons->button(QDialogButtonBox::Ok);
    OkButton->setObjectName(QStringLiteral("CardChooserOk"));
    OkButton->setDefault(true);
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    CancelButton->setObjectName(QStringLiteral("CardChooserCancel"));
    OkButton->setEnabled(CardList->currentRow() >= 0);

    connect(CardList, &QListWidget::currentRowChanged, this,
            [this](int row) { OkButton->setEnabled(row >= 0); });
    // Activating an item accepts at once, with that row current.
    connect(CardList, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(CardList);
    layout->addWidget(buttons);
    CardList->setFocus();
}

int TCardChooser::chosen() const {
    // This is -1 whenever the dialog was not accepted; otherwise it is the current row, which the
    // OK button's enabling keeps at 0 or above.
    return result() == QDialog::Accepted ? CardList->currentRow() : -1;
}
