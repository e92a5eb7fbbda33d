/*
 * Compares the requested class name with each known one in turn and builds the match; the parent
 * is passed on to the constructor. classNames() repeats the same names by hand, so a class added
 * to one function has to be added to the other as well.
 */
#include "OptionControls/OptionControlFactory.h"

#include "Common/Windows/OrvalPluginMailAddressTextField.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORASecureTextField.h"

using namespace Qt::StringLiterals;

QWidget* OptionControlFactory::createWidget(const QString& className, QWidget* parent)
{
    if (className == u"OrvalPluginQORAUI"_s)
        return new OrvalPluginQORAUI(parent);
    if (className == u"QORATextField"_s || className == u"QORASecureTextField"_s) {
        QORATextField* field =
            className == u"QORATextField"_s ? new QORATextField(parent) : new QORASecureTextField(parent);
        // Both option fields pass through here, so the nib set-up also runs for fields built in
        // code.
        field->awakeFromNib();
        return field;
    }
    if (className == u"OrvalPluginNoEmptyTextField"_s)
        return new OrvalPluginNoEmptyTextField(parent);
    if (className == u"OrvalPluginMailAddressTextField"_s)
        return new OrvalPluginMailAddressTextField(parent);
    return nullptr;
}

QStringList OptionControlFactory::classNames()
{
    return {u"OrvalPluginQORAUI"_s, u"QORATextField"_s, u"QORASecureTextField"_s, u"OrvalPluginNoEmptyTextField"_s,
            u"OrvalPluginMailAddressTextField"_s};
}
