/*
 * Runs a sheet in which the user picks an automatic job name or types one. window() builds it on
 * first use, and it keeps its values between showings. showSheet() saves the choice and the name;
 * OK checks the name and reports through the callback, while Cancel puts the saved values back and
 * reports nothing. Both ways end in _endSheet().
 */
#include "Common/Windows/JobNameWinController.h"

#include "Common/AppUtil.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "Platform/Alert.h"
#include "ui_JobName.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A sheet whose Escape and close box cancel through the controller.
class JobNameSheet : public QDialog {
public:
    explicit JobNameSheet(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    // QDialog calls this for Escape and the close box. The controller then ends the sheet through
    // closeWithResult(), which goes straight to QDialog::done() and so does not come back here.
    void reject() override { m_cancel(); }
    void closeWithResult(int result) { QDialog::done(result); }

private:
    std::function<void()> m_cancel;
};

// These are the button ids in the radio group. checkedId() is -1 when nothing is checked, which
// the code treats as Auto.
enum Choice { AutoRow = 0, InputRow = 1 };

} // namespace

const QString JobNameWinController::kAuto = u"Auto"_s;
const QString JobNameWinController::kInput = u"Input"_s;

JobNameWinController& JobNameWinController::sharedInstance()
{
    return Platform::SharedInstance<JobNameWinController>::get();
}

JobNameWinController::JobNameWinController() = default;
JobNameWinController::~JobNameWinController() = default;

QDialog* JobNameWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<JobNameSheet>([this] { sheetCancel(); });
        m_ui = std::make_unique<Ui::JobName>();
        m_ui->setupUi(m_window.get());
        // m_window is already set, so the window() calls made by restoreValues() in there return
        // at once instead of building again.
        windowDidLoad();
    }
    return m_window.get();
}

void JobNameWinController::windowDidLoad()
{
    _SpecificJobNameRadio = new QButtonGroup(m_window.get());
    _SpecificJobNameRadio->addButton(m_ui->_autoRadio, AutoRow);
    _SpecificJobNameRadio->addButton(m_ui->_inputRadio, InputRow);
    m_ui->_autoRadio->setText(BSLocalizedString(kAuto));
    m_ui->_inputRadio->setText(BSLocalizedString(kInput));
    m_ui->_JobNameCaption->setText(BSLocalizedString(u"Job name"_s) + u':');
    m_ui->_okButton->setText(BSLocalizedString(u"OK"_s));
    m_ui->_cancelButton->setText(BSLocalizedString(u"Cancel"_s));
    // Attached before restoreValues() below, which sets the name through the field's formatting.
    attachMaxLengthFormatterWithEscape(m_ui->_JobNameEdit, kMaxJobNameLength,
                                       BSLocalizedString(u"Placeholder Max chars"_s), QString());
    m_window->setWindowTitle(BSLocalizedString(u"Job name setting"_s));
    connect(m_ui->_okButton, &QPushButton::clicked, this, &JobNameWinController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &JobNameWinController::sheetCancel);
    // idClicked comes only from a user's click. Code that checks a radio button itself must call
    // selectRatio() afterwards, or the name field keeps its old enabled state.
    connect(_SpecificJobNameRadio, &QButtonGroup::idClicked, this, &JobNameWinController::selectRatio);
    restoreValues(kAuto, u""_s);
}

QString JobNameWinController::specificJobName()
{
    window();
    return _SpecificJobNameRadio->checkedId() == InputRow ? kInput : kAuto;
}

QString JobNameWinController::jobName()
{
    window();
    return m_ui->_JobNameEdit->text();
}

QString JobNameWinController::escapedJobName()
{
    window();
    // The object value comes from the field's formatting, whereas jobName() gives the text just as
    // it is shown.
    return TextFieldFormatting::objectValue(m_ui->_JobNameEdit).toString();
}

void JobNameWinController::restoreValues(const std::optional<QString>& specificJobName,
                                         const std::optional<QString>& jobName)
{
    window();
    // A missing value leaves its control alone, and so does a choice other than kAuto or kInput.
    // With no choice and the name "Poster", only the name changes.
    if (specificJobName) {
        if (*specificJobName == kAuto)
            m_ui->_autoRadio->setChecked(true);
        else if (*specificJobName == kInput)
            m_ui->_inputRadio->setChecked(true);
    }
    if (jobName)
        TextFieldFormatting::setObjectValue(m_ui->_JobNameEdit, Platform::PlistValue(*jobName));
    selectRatio();
}

void JobNameWinController::selectRatio()
{
    const bool input = _SpecificJobNameRadio->checkedId() == InputRow;
    m_ui->_JobNameCaption->setEnabled(input);
    m_ui->_JobNameEdit->setEnabled(input);
}

void JobNameWinController::showSheet(QWidget* parentWindow, DidEndCallback didEnd)
{
    window();
    jobNameBackup = m_ui->_JobNameEdit->text();
    // No choice (-1) is saved as AutoRow, so that button(tagBackup) in sheetCancel() finds a
    // button.
    tagBackup = _SpecificJobNameRadio->checkedId() == InputRow ? InputRow : AutoRow;
    _didEndSelector = std::move(didEnd);
    // The sheet hangs on the parent only while it is open, so the parent never owns it.
    if (parentWindow) {
        // The window flags are passed along because setParent() without them would turn the dialog
        // into a view embedded in the parent.
        m_window->setParent(parentWindow, m_window->windowFlags());
        m_window->setWindowModality(Qt::WindowModal);
    }
    // Returns at once; the outcome arrives later through the callback.
    m_window->open();
}

void JobNameWinController::sheetOk()
{
    const QString name = jobName();
    // The name matters only for kInput: with kAuto an empty one passes. The length counts UTF-16
    // units. A refused name leaves the sheet open behind the alert.
    if (specificJobName() == kInput && (name.isEmpty() || name.size() > kMaxJobNameLength)) {
        Platform::Alert alert;
        alert.setMessageText(u""_s);
        alert.addButtonWithTitle(BSLocalizedString(u"OK"_s));
        alert.setInformativeText(BSLocalizedString(u"1 to 255 byte alart"_s));
        alert.beginSheetModalForWindow(m_window.get(), [](int) {});
        return;
    }
    _endSheet(1);
}

void JobNameWinController::sheetCancel()
{
    window();
    // The backup was taken from text(), so it goes back as plain text and not as an object value.
    m_ui->_JobNameEdit->setText(jobNameBackup);
    _SpecificJobNameRadio->button(tagBackup)->setChecked(true);
    selectRatio();
    _endSheet(0);
}

void JobNameWinController::_endSheet(int result)
{
    static_cast<JobNameSheet*>(m_window.get())->closeWithResult(result);
    // Taken off the parent once closed; otherwise deleting the parent would also delete the window
    // that m_window owns.
    m_window->setParent(nullptr, m_window->windowFlags());
    // Called last, so that the callback finds the sheet closed and detached and can read the
    // accepted values from the controller.
    if (result == 1 && _didEndSelector)
        _didEndSelector(*this);
}
