#pragma once

#include "FernQuill/Conversion/ConvertTable.h"
#include "Platform/ParsedFileCache.h"
#include "Platform/PlistValue.h"

#include <QString>
#include <memory>
#include <optional>

// Converts option dictionaries between their three forms:
// - internal (the panes' values: joined keys, millimetres, percentages, clear passwords) and
//   canonical (one key per PPD option, 1/14400 inch, scaled integers, encoded passwords), by the
//   class operations, which rewrite a dictionary in place (main thread);
// - canonical and the server's tag dictionary, by the instance operations, driven by the
//   product's convert table. The table is parsed once and kept, immutable, until its file
//   changes, so these may run on a job's worker thread while the main thread converts too.
// Numbers are always written and read in the C locale.
class PrintOptionConverter {
public:
    static PrintOptionConverter& sharedInstance();

    // The convert table of the main bundle, read again when its file has changed; none when
    // missing or unreadable.
    std::shared_ptr<const ConvertTable> convertTable() const;
    // Canonical option dictionary -> tag dictionary; empty without a table.
    Platform::PlistDict toInputMgrFormat(const Platform::PlistDict& options) const;
    // Tag dictionary -> canonical option dictionary; empty without a table.
    Platform::PlistDict toPpdKeywordFormat(const Platform::PlistDict& tags) const;
    // The tag value of one option by its table entry; nil when it has none.
    Platform::PlistValue inputMgrTagValue(const QString& mainKeyword, const Platform::PlistValue& value) const;

    // Internal <-> canonical. The flag gates the passwords, the custom paper size, the form and
    // the print positions. Throws Platform::Exception("Error", "msgFailToEncodePassword") when a
    // password cannot be encoded, so that no job leaves with an empty password.
    static void convertToCanonicalPpdKeyword(Platform::PlistDict& options, bool convertCustomFlg);
    static void convertToInternalPpdKeyword(Platform::PlistDict& options);

    // Millimetres (two decimals) <-> 1/14400 inch; percent (one decimal) <-> (percent - 100) x 10.
    static QString convertMmToCep(const QString& value);
    static QString convertCepToMm(const QString& value);
    static QString convertMagToQORA(const QString& value);
    static QString convertQORAToMag(const QString& value);

    static void splitKeyword(Platform::PlistDict& options, const QString& joinedMainKeyword);
    static void joinKeyword(Platform::PlistDict& options, const QString& joinedMainKeyword);
    // Reverses the crease order for "CreaseNum" and measures the positions from the other edge of
    // the paper; its own inverse. A position beyond the paper gives a negative value (which the
    // consistency check refuses), never an unsigned wrap-around.
    static void swapCreaseKeyword(Platform::PlistDict& options);
    static void swapKeywordValue(Platform::PlistDict& options, const QString& key1, const QString& key2);
    static void saveScaleToFitValue(Platform::PlistDict& options);
    static void setupScaleToFitValue(Platform::PlistDict& options);
    static void convertToCanonicalGraphicsTreatmentEx(Platform::PlistDict& options);
    static void convertToInternalGraphicsTreatmentEx(Platform::PlistDict& options);
    static void convertToCanonicalMagnification(Platform::PlistDict& options);
    static void convertToInternalMagnification(Platform::PlistDict& options);
    static void convertToCanonicalSpecifiedObject(Platform::PlistDict& options);
    static void convertToInternalSpecifiedObject(Platform::PlistDict& options);
    // True when the dictionary holds no "MediaTypeWeightValue".
    static bool mediaTypeWeightValueExist(const Platform::PlistDict& options);

    // Imposition: the panes' keys <-> the server's layout description.
    static void convertToCanonicalImpositionKeyword(Platform::PlistDict& options);
    static void convertToInternalImpositionKeyword(Platform::PlistDict& options);
    static QString getImpositionFinishedSheetDirection(const QString& paperSizeType);
    static void restoreDefaultSettigImposition(Platform::PlistDict& options, const QString& impositionMode);
    // {"width", "height", "typeNum"} as decimal strings (1/14400 inch); none for an unknown name.
    static std::optional<Platform::PlistDict> getCepSizeFromPaperSizeType(const QString& paperSizeType);
    static void convertImpositionSheetSize(Platform::PlistDict& options);

private:
    PrintOptionConverter();

    static Platform::PlistValue _inputMgrTagValue(const ConvertTable::Entry& entry, const Platform::PlistValue& value);
    static Platform::PlistValue _optionKeyword(const ConvertTable::Entry& entry, const Platform::PlistValue& tagValue);
    // The text's digits from its first decimal digit on, read as an integer; none without a digit.
    static std::optional<qint64> _suffixNumber(const QString& text);
    // The sum; none when it leaves the integer range.
    static std::optional<qint64> _addNumber(qint64 number, qint64 addend);
    // Adds the resolution tag of a saved file ("SP_TFDPI" 300 for "TIFF300dpi").
    static void _extraProcessToInputMgrFormat(const Platform::PlistDict& source, const ConvertTable& table,
                                              Platform::PlistDict& inputMgrFormat);
    static void _extraProcessToPpdKeywordFormat(const Platform::PlistDict& source, const ConvertTable& table,
                                                Platform::PlistDict& ppdKeywordFormat);

    Platform::ParsedFileCache<ConvertTable> m_convertTables;
};
