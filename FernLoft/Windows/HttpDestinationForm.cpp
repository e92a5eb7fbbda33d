/*
 * Sets up the limits of a destination form's fields and refuses bad input in one uniform way. The
 * formatters are attached once to the fields, while the refusing functions run when the user
 * confirms.
 */
#include "FernLoft/Windows/HttpDestinationForm.h"

#include "Common/AppUtil.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Ui.h"

#include <QLineEdit>

using namespace DestinationWindowKeys;
using namespace HttpDestinationLimits;

void attachProxyPortFormatter(QLineEdit* field)
{
    const MavoNumberFormatter* port = TextFieldFormatting::attachIntFormatter(field, 0, kMaxPort);
    // The bounds are written by the field's own formatter, so the tool tip shows 0 and 65535 in
    // the form the field uses.
    const QString range = Platform::cocoaFormat(BSLocalizedString(kStrRangeFormat), port->stringForObjectValue(0),
                                                port->stringForObjectValue(kMaxPort), QString());
    field->setToolTip(Platform::cocoaFormat(BSLocalizedString(kStrSpecifyFor), range, BSLocalizedString(kStrPort)));
}

void attachHttpDestinationFormatters(const HttpDestinationFields& fields)
{
    const QString placeholder = BSLocalizedString(kStrPlaceholderMaxChars);
    const QString printable = BSLocalizedString(kCharacterSetIsprint);
    attachMaxBytesFormatter(fields.name, kMaxDisplayNameBytes, placeholder, QString());
    attachMaxBytesFormatter(fields.serverAddress, kMaxAddressBytes, placeholder, printable);
    attachMaxBytesFormatter(fields.proxyHost, kMaxAddressBytes, placeholder, printable);
    attachMaxBytesFormatter(fields.userName, kMaxAddressBytes, placeholder, printable);
    attachMaxBytesFormatter(fields.password, kMaxPasswordBytes, placeholder, QString());
    // Tested here because attachProxyPortFormatter uses the field without a check of its own.
    if (fields.proxyPort)
        attachProxyPortFormatter(fields.proxyPort);
}

void refuseField(QLineEdit* field, const QString& alertMessage)
{
    Platform::Ui::beep();
    WarningAlert(BSLocalizedString(alertMessage));
    field->setFocus(Qt::OtherFocusReason);
}

// A missing or disabled field passes, so a locked name or an unused proxy host is not demanded.
// Text of spaces alone counts as filled.
bool refuseIfEmpty(QLineEdit* field, const QString& alertMessage)
{
    if (!field || !field->isEnabled() || !field->text().isEmpty())
        return false;
    refuseField(field, alertMessage);
    return true;
}
