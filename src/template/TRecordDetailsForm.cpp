/*
 * Edits a core::RecordDetails in a dialog. The constructor fills the line edits, a "given"
 * checkbox and a date edit from the details passed in, and details() reads them back trimmed.
 * updateOverdue() keeps a warning label in step with the due date compared against the run date.
 * stored() and store() carry the details from run to run through QSettings under a RecordDetails
 * group; the asset field is neither read nor written there. Ticking the box or changing the date
 * re-runs updateOverdue(), and the constructor calls it once, so the label is right before the
 * dialog opens.
 */
#include "TRecordDetailsForm.h"

#include "ReadableColours.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Each call makes a new QSettings on the same organization and application names, so stored() and
// store() use the same storage. Returning it by value, and initializing from the call, works only
// because C++17 guarantees copy elision: QSettings is a QObject and cannot be copied.
QSettings settings() {
    return QSettings(QStringLiteral("KORVA"), QStringLiteral("Settings"));
}

} // namespace

TRecordDetailsForm::TRecordDetailsForm(const core::RecordDetails& details, const QDate& runDate,
                                       QWidget* parent)
    : QDialog(parent), runDate_(runDate) {
    setObjectName(QStringLiteral("RecordDetailsForm"));
    setWindowTitle(QStringLiteral("Record Details"));
    // Each text field gets its object name and a placeholder. It is parented to the dialog, so Qt
    // deletes it with the form.
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(QStringLiteral("not given"));
        return e;
    };
    TechnicianEdit = edit("TechnicianEdit", details.technician);
    CalibratorModelEdit = edit("CalibratorModelEdit", details.calibratorModel);
    CalibratorSerialEdit = edit("CalibratorSerialEdit", details.calibratorSerial);
    DueGiven = new QCheckBox(QStringLiteral("given"), this);
    DueGiven->setObjectName(QStringLiteral("DueGiven"));
    // An invalid date means no due date was given. The editor then starts at the run date, so
    // ticking the box offers a nearby day instead of the date edit's default.
    DueGiven->setChecked(details.calibratorDue.isValid());
    CalibratorDueEdit =
        new QDateEdit(details.calibratorDue.isValid() ? details.calibratorDue : runDate, this);
    CalibratorDueEdit->setObjectName(QStringLiteral("CalibratorDueEdit"));
    CalibratorDueEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    CalibratorDueEdit->setCalendarPopup(true);
    // Disabled until ticked. details() drops the date while the box is unticked, whatever the
    // editor holds.
    CalibratorDueEdit->setEnabled(DueGiven->isChecked());
    // The whole date, whatever the font and scale: its own size hint leaves the year cut.
    CalibratorDueEdit->setMinimumWidth(
        QFontMetrics(CalibratorDueEdit->font()).horizontalAdvance(QStringLiteral("8888-88-88")) +
        CalibratorDueEdit->sizeHint().height() + 16);
    OverdueLabel = new QLabel(this);
    OverdueLabel->setObjectName(QStringLiteral("OverdueLabel"));
    QPalette red = OverdueLabel->palette();
    // Red, light enough to read in a dark colour scheme.
    red.setColor(QPalette::WindowText,
                 core::readableOn(QColor(200, 0, 0), red.color(QPalette::Window)));
    OverdueLabel->setPalette(red);
    AmbientEdit = edit("AmbientEdit", details.ambient);
    AmbientEdit->setToolTip(QStringLiteral("With its unit, for example 23 \u00b0C"));
    AssetEdit = edit("AssetEdit", details.asset);

    auto* due = new QHBoxLayout;
    due->addWidget(DueGiven);
    due->addWidget(CalibratorDueEdit, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Technician:"), TechnicianEdit);
    form->addRow(QStringLiteral("Reference calibrator model:"), CalibratorModelEdit);
    form->addRow(QStringLiteral("Calibrator serial number:"), CalibratorSerialEdit);
    form->addRow(QStringLiteral("Calibrator calibration due:"), due);
    // An unlabelled row, so the overdue warning lines up under the fields and takes no room while
    // its text is empty.
    form->addRow(QString(), OverdueLabel);
    form->addRow(QStringLiteral("Ambient temperature:"), AmbientEdit);
    form->addRow(QStringLiteral("Card asset or serial number:"), AssetEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("RecordDetailsButtons"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Unticking drops the date from details(), so the warning has to be judged again.
    connect(DueGiven, &QCheckBox::toggled, this, [this](bool on) {
        CalibratorDueEdit->setEnabled(on);
        updateOverdue();
    });
    connect(CalibratorDueEdit, &QDateEdit::dateChanged, this, [this] { updateOverdue(); });
    // Judges the date the form opened with, so a stored due date already past shows the warning at
    // once.
    updateOverdue();
}

// Judges through details(), so it sees exactly what would be saved. The test is strictly earlier:
// a due date one day before the run date warns, a due date on the run date does not.
void TRecordDetailsForm::updateOverdue() {
    const core::RecordDetails d = details();
    OverdueLabel->setText(d.calibratorDue.isValid() && d.calibratorDue < runDate_
                              ? QStringLiteral("The calibrator is past its calibration due "
                                               "date.")
                              : QString());
}

// Each text is trimmed, so a field of only spaces saves as empty. With the box unticked,
// calibratorDue stays a default, invalid QDate.
core::RecordDetails TRecordDetailsForm::details() const {
    core::RecordDetails d;
    d.technician = TechnicianEdit->text().trimmed();
    d.calibratorModel = CalibratorModelEdit->text().trimmed();
    d.calibratorSerial = CalibratorSerialEdit->text().trimmed();
    if (DueGiven->isChecked())
        d.calibratorDue = CalibratorDueEdit->date();
    d.ambient = AmbientEdit->text().trimmed();
    d.asset = AssetEdit->text().trimmed();
    return d;
}

// A missing key reads as an empty string, and an empty string parses to an invalid date, so the
// form opens with "given" unticked. The asset is never read, so it starts empty.
core::RecordDetails TRecordDetailsForm::stored() {
    QSettings s = settings();
    s.beginGroup(QStringLiteral("RecordDetails"));
    core::RecordDetails d;
    d.technician = s.value(QStringLiteral("technician")).toString();
    d.calibratorModel = s.value(QStringLiteral("calibratorModel")).toString();
    d.calibratorSerial = s.value(QStringLiteral("calibratorSerial")).toString();
    d.calibratorDue =
        QDate::fromString(s.value(QStringLiteral("calibratorDue")).toString(), Qt::ISODate);
    d.ambient = s.value(QStringLiteral("ambient")).toString();
    return d;
}

void TRecordDetailsForm::store(const core::RecordDetails& d) {
    QSettings s = settings();
    s.beginGroup(QStringLiteral("RecordDetails"));
    s.setValue(QStringLiteral("technician"), d.technician);
    s.setValue(QStringLiteral("calibratorModel"), d.calibratorModel);
    s.setValue(QStringLiteral("calibratorSerial"), d.calibratorSerial);
    // No due date is stored as an empty string, which stored() reads back as an invalid date.
    s.setValue(QStringLiteral("calibratorDue"),
               d.calibratorDue.isValid() ? d.calibratorDue.toString(Qt::ISODate) : QString());
    s.setValue(QStringLiteral("ambient"), d.ambient);
}
