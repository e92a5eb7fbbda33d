// Where the sheet's HTTP list is kept and how its chosen destination is shown: the printing
// application keeps one list; the launcher keeps one per product, each with its chosen row, which
// OK stores and which Add and Edit carry along with their saves.
#include "FernLoft/Windows/ChooserSheetConroller.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/ControlUtil.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/SelectedProduct.h"
#include "FernLoft/Windows/DestinationTableModel.h"
#include "Platform/UserDefaults.h"
#include "ui_Chooser.h"

#include <QHash>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;

#ifdef FERN_LAUNCHER_BUILD
// No stored list means an empty one here: each product has its own list, and keeping the current
// one would show another product's destinations.
void ChooserSheetConroller::_setDestinationsByHttp(const std::optional<QList<DestinationInfo>>& list)
{
    _destinationsByHttp = list.value_or(QList<DestinationInfo>());
}

QString ChooserSheetConroller::_httpListKey()
{
    // Each product's list lives under the common key followed by its code, so code 00002 gives
    // that key with 00002 appended. With no product selected the bare key is used.
    return PreferenceKeys::kDestinationsHttp + SelectedProduct::code().value_or(QString());
}

// Gives -1 when no product is selected. The stored number is returned unchecked; _selectStoredRow
// compares it with the list.
int ChooserSheetConroller::getSelectedDstListIndex()
{
    const std::optional<QString> code = SelectedProduct::code();
    if (!code)
        return -1;
    return int(
        Platform::UserDefaults::standardUserDefaults().integerForKey(PreferenceKeys::kDestinationsHttpIndex + *code));
}

// A code outside the table gives nullopt, which _showDestinationCaptions turns into an empty
// caption.
std::optional<QString> ChooserSheetConroller::_selectedNum2productname(const QString& code)
{
    static const QHash<QString, QString> products = {{u"00001"_s, u"Vessary T10"_s},
                                                     {u"00002"_s, u"Vessary T20"_s},
                                                     {u"00003"_s, u"Vessary T40"_s},
                                                     {u"00006"_s, u"Vessary T60"_s}};
    const auto found = products.constFind(code);
    return found == products.cend() ? std::nullopt : std::optional<QString>(*found);
}

void ChooserSheetConroller::setNextButtonAction(std::function<void()> action)
{
    m_nextButtonAction = std::move(action);
}

void ChooserSheetConroller::_setupDestinationCaptions()
{
    m_ui->_titlePrinterProduct->setText(BSLocalizedString(kStrPrinterProduct));
    m_ui->_titleLogicalPrinter->setText(BSLocalizedString(kStrLogicalPrinter));
}

// A null destination clears all three captions, so nothing of an earlier selection stays visible.
void ChooserSheetConroller::_showDestinationCaptions(const DestinationInfo* destination)
{
    Ui::Chooser& ui = *m_ui;
    ui._httpAddressCaption->setText(destination ? destination->nbpZone() : QString());
    ui._printerProductCaption->setText(
        destination ? _selectedNum2productname(destination->nbpProduct()).value_or(QString()) : QString());
    ui._logicalPrinterCaption->setText(destination ? destination->nbpObject() : QString());
}

// Destinations equal in every field but the display name are different rows here.
bool ChooserSheetConroller::_appendHttpDestination(const DestinationInfo& destination)
{
    // Always reports success, because no duplicate check is made in the launcher.
    _destinationsByHttp.append(destination);
    _reloadDstList();
    return true;
}

// A stored row past the list's end names no destination, and would name the next one added.
void ChooserSheetConroller::_selectStoredRow()
{
    const int stored = getSelectedDstListIndex();
    // In a list of three, a stored 2 is selected, while a stored 3 becomes -1 and only clears the
    // selection. A negative stored row returns before the selection is touched. The list has to be
    // loaded before this runs, or valid rows would be dropped.
    m_storedRow = stored < _destinationsByHttp.size() ? stored : -1;
    if (stored < 0)
        return;
    m_ui->_dstListView->clearSelection();
    if (m_storedRow >= 0)
        m_ui->_dstListView->selectRow(m_storedRow);
}

void ChooserSheetConroller::_storeSelectedRow(int row)
{
    m_storedRow = row;
    _writeStoredRow();
}

void ChooserSheetConroller::_writeStoredRow()
{
    // Without a selected product there is no key to write to, and the next-button action is not
    // run either. Otherwise the action comes after synchronize, so it runs once the row has been
    // handed to the defaults.
    const std::optional<QString> code = SelectedProduct::code();
    if (!code)
        return;
    Platform::UserDefaults& defaults = Platform::UserDefaults::standardUserDefaults();
    defaults.setObject(m_storedRow, PreferenceKeys::kDestinationsHttpIndex + *code);
    defaults.synchronize();
    if (m_nextButtonAction)
        m_nextButtonAction();
}

// Keeps the row on the same destination after a removal. With 3 stored, removing row 1 gives 2,
// removing row 3 gives -1 and removing row 5 changes nothing. Only the member changes;
// _writeStoredRow saves it.
void ChooserSheetConroller::_followStoredRowRemoved(int row)
{
    if (row == m_storedRow)
        m_storedRow = -1;
    else if (row < m_storedRow)
        --m_storedRow;
}

void ChooserSheetConroller::_followStoredRowMoved(int row, int newIndex)
{
    if (m_storedRow < 0)
        return;
    // newIndex is the position the row has after the move. With 2 stored, moving row 0 to 2 shifts
    // the stored destination up to 1, moving row 4 to 2 pushes it down to 3, and moving row 2
    // itself takes the new position. Moves entirely above or below it change nothing.
    if (row == m_storedRow)
        m_storedRow = newIndex;
    else if (row < m_storedRow && newIndex >= m_storedRow)
        --m_storedRow;
    else if (row > m_storedRow && newIndex <= m_storedRow)
        ++m_storedRow;
}
#else
void ChooserSheetConroller::_setDestinationsByHttp(const std::optional<QList<DestinationInfo>>& list)
{
    // Unlike the launcher, a missing list leaves the current one in place, since there is just one
    // list and no product to switch between.
    if (list)
        _destinationsByHttp = *list;
}

QString ChooserSheetConroller::_httpListKey()
{
    return PreferenceKeys::kDestinationsHttp;
}

void ChooserSheetConroller::_setupDestinationCaptions()
{
    Ui::Chooser& ui = *m_ui;
    setTitleString(ui._titleIotType, BSLocalizedString(kStrPrinter));
    for (QWidget* unused :
         {ui._titlePrinterProduct, ui._printerProductCaption, ui._titleLogicalPrinter, ui._logicalPrinterCaption})
        unused->hide();
}

void ChooserSheetConroller::_showDestinationCaptions(const DestinationInfo* destination)
{
    m_ui->_iotTypeCaption->clear();
    m_ui->_httpAddressCaption->setText(destination ? destination->nbpZone() : QString());
}

bool ChooserSheetConroller::_appendHttpDestination(const DestinationInfo& destination)
{
    // The result depends on _appendIfNew, so callers cannot count on true as they could in the
    // launcher.
    return _appendIfNew(destination);
}
#endif
