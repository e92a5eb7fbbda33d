#include "Common/Windows/OrvalPluginNoEmptyTextField.h"

#include "Common/AppUtil.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "Platform/CocoaFormat.h"

#include <QFocusEvent>

using namespace Qt::StringLiterals;

QString OrvalPluginNoEmptyTextField::emptyFieldMessage() const
{
    const Platform::PlistValue title = representedObjectForKey(this, u"title"_s);
    return Platform::cocoaFormat(BSLocalizedString(u"Enter the %@."_s), title.isString() ? title.toString() : u"--"_s);
}

void OrvalPluginNoEmptyTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (TextFieldFormatting::endsEditing(event->reason()) && window()->isVisible() && text().isEmpty())
        TextFieldFormatting::keepFocusWithSheet(this, emptyFieldMessage());
}
