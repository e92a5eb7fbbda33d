// The launcher's destination record: its product code, its type test and the popup title, text
// form and tuple comparison that follow from them.
#include "FernLoft/DestinationInfo.h"
#include "FernLoft/DestinationKeys.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The device type is fixed at 3 and 1, which is where those two fields in the expected texts come
// from. A product left out is null, and setNbpProduct does not store null, so such a record has no
// product key at all.
DestinationInfo destination(const QString& zone, const QString& type, const QString& object,
                            const QString& displayName = {}, const QString& product = {})
{
    DestinationInfo info;
    info.setNbpZone(zone);
    info.setNbpType(type);
    info.setNbpObject(object);
    info.setIotType(3);
    info.setIotSubType(1);
    info.setHttpDestinationName(displayName);
    info.setNbpProduct(product);
    return info;
}

} // namespace

TEST(LauncherDestinationInfoTest, OnlyTheTypeHttpIsAPrintServerAndThePopupAndDisplayNamesFollowIt)
{
    struct Case {
        QString type;
        bool isHttp;
        QString popupName;
        QString displayed;
    } const cases[] = {
        {u"http"_s, true, u"Office"_s, u"Office"_s},
        {u"pap"_s, false, u"Z1:P1"_s, u"P1"_s},
        {u""_s, false, u"Z1:P1"_s, u"P1"_s},
        // Exactly "http": no case folding, no other scheme, no blank.
        {u"HTTP"_s, false, u"Z1:P1"_s, u"P1"_s},
        {u"https"_s, false, u"Z1:P1"_s, u"P1"_s},
        {u"http "_s, false, u"Z1:P1"_s, u"P1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The display name "Office" is set for each type. Where "P1" comes back, it is therefore
        // the type that decides and not whether a display name exists.
        const DestinationInfo info = destination(u"Z1"_s, c.type, u"P1"_s, u"Office"_s);
        EXPECT_EQ(info.isHttpType(), c.isHttp);
        EXPECT_EQ(info.popupName(), c.popupName);
        EXPECT_EQ(info.objectNameForDisplay(), c.displayed);
    }
    // A destination that never had a type is no print server either.
    DestinationInfo untyped;
    // With no object set, its part of the popup title is empty but the colon stays.
    untyped.setNbpZone(u"Z"_s);
    EXPECT_FALSE(untyped.isHttpType());
    EXPECT_EQ(untyped.popupName(), u"Z:"_s);
}

TEST(LauncherDestinationInfoTest, TheTextFormWritesTheDisplayNameOnlyForAPrintServerAndNeverTheProduct)
{
    // The fields are zone, type, object, device type, subtype and, for a print server, the display
    // name. A print server without a name keeps the tab before the empty sixth field, whereas
    // another type ends after the fifth. The product "00001" is given in all three cases and
    // appears in no text.
    struct Case {
        const char* name;
        DestinationInfo info;
        QString text;
    } const cases[] = {
        {"PrintServer", destination(u"srv"_s, u"http"_s, u"PrinterA"_s, u"Office"_s, u"00001"_s),
         u"srv\thttp\tPrinterA\t3\t1\tOffice"_s},
        {"PrintServerWithoutName", destination(u"srv"_s, u"http"_s, u"PrinterA"_s, {}, u"00001"_s),
         u"srv\thttp\tPrinterA\t3\t1\t"_s},
        {"OtherType", destination(u"Z1"_s, u"pap"_s, u"P1"_s, u"Office"_s, u"00001"_s), u"Z1\tpap\tP1\t3\t1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.info.toString(), c.text);
    }
}

TEST(LauncherDestinationInfoTest, TheEleventhFieldOfTheTextFormIsTheProductCode)
{
    // Fields are counted after the empty ones are dropped. In "EmptyFieldMovesTheCodeUp" the sixth
    // place is empty, so Office moves from the seventh place to the sixth and the code from the
    // twelfth to the eleventh.
    struct Case {
        const char* name;
        QString text;
        QString product;
        bool hasProductKey;
    } const cases[] = {
        {"ElevenFields", u"srv\thttp\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8\tf9\t00002"_s, u"00002"_s, true},
        {"TwelfthFieldIgnored", u"srv\thttp\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8\tf9\t00002\t00003"_s, u"00002"_s, true},
        {"TenFields", u"srv\thttp\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8\tf9"_s, u""_s, false},
        {"SixFields", u"srv\thttp\tPrinterA\t3\t1\tOffice"_s, u""_s, false},
        // An empty field does not count, so the code moves up from the twelfth place.
        {"EmptyFieldMovesTheCodeUp", u"srv\thttp\tPrinterA\t3\t1\t\tOffice\tf6\tf7\tf8\tf9\t00002"_s, u"00002"_s, true},
        {"EmptyFieldLeavesTenFields", u"srv\thttp\t\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8"_s, u""_s, false},
        // A line end after the code is not part of it.
        {"TrailingLineEnd", u"srv\thttp\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8\tf9\t00002\r\n"_s, u"00002"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DestinationInfo> info = DestinationInfo::destinationInfoWithString(c.text);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->nbpProduct(), c.product);
        // An absent code reads as empty text, so the getter alone cannot show that nothing was
        // stored. The dictionary can, because the key is missing from it.
        EXPECT_EQ(info->toDictionary().contains(DestinationKeys::kNbpProduct), c.hasProductKey);
        // These fields are checked in each case because an empty field that was counted would push
        // the later ones out of place: the object or the display name would then come out wrong
        // even where the product code is right.
        EXPECT_EQ(info->nbpZone(), u"srv"_s);
        EXPECT_EQ(info->nbpObject(), u"PrinterA"_s);
        EXPECT_EQ(info->httpDestinationName(), u"Office"_s);
    }
}

TEST(LauncherDestinationInfoTest, AParsedRecordHoldsTheSevenLauncherFieldsOnly)
{
    const std::optional<DestinationInfo> info =
        DestinationInfo::destinationInfoWithString(u"srv\thttp\tPrinterA\t3\t1\tOffice\tf6\tf7\tf8\tf9\t00002"_s);
    ASSERT_TRUE(info);
    // The keys are sorted because their order in the dictionary is not what is tested. Fields
    // seven to ten of the text, f6 to f9, leave no trace in the record.
    QStringList keys = info->toDictionary().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{u"iotSubType"_s, u"iotType"_s, u"nbpObject"_s, u"nbpProduct"_s, u"nbpType"_s,
                                 u"nbpZone"_s, u"paramName"_s}));
}

TEST(LauncherDestinationInfoTest, ANullProductCodeIsNotStored)
{
    DestinationInfo info;
    info.setNbpProduct(u"00001"_s);
    // Null is ignored and the earlier "00001" stays, while the empty string below replaces it. The
    // setter therefore cannot take a stored code away, just blank it.
    info.setNbpProduct(QString());
    EXPECT_EQ(info.nbpProduct(), u"00001"_s);
    info.setNbpProduct(u""_s);
    EXPECT_EQ(info.nbpProduct(), u""_s);
    EXPECT_TRUE(info.toDictionary().contains(DestinationKeys::kNbpProduct));
}

TEST(LauncherDestinationInfoTest, TheTupleIsProductObjectTypeAndZone)
{
    const DestinationInfo base = destination(u"srv"_s, u"http"_s, u"PrinterA"_s, u"Office"_s, u"00001"_s);
    // Each row differs from the base in at most one field, so a wrong result points straight at
    // the field that was compared or overlooked.
    struct Case {
        const char* name;
        DestinationInfo other;
        bool equal;
    } const cases[] = {
        {"Same", base, true},
        {"OtherProduct", destination(u"srv"_s, u"http"_s, u"PrinterA"_s, u"Office"_s, u"00002"_s), false},
        {"NoProduct", destination(u"srv"_s, u"http"_s, u"PrinterA"_s, u"Office"_s), false},
        {"OtherObject", destination(u"srv"_s, u"http"_s, u"PrinterB"_s, u"Office"_s, u"00001"_s), false},
        {"OtherType", destination(u"srv"_s, u"pap"_s, u"PrinterA"_s, u"Office"_s, u"00001"_s), false},
        {"OtherZone", destination(u"srv2"_s, u"http"_s, u"PrinterA"_s, u"Office"_s, u"00001"_s), false},
        {"ObjectCaseDiffers", destination(u"srv"_s, u"http"_s, u"printera"_s, u"Office"_s, u"00001"_s), false},
        // Neither the display name nor the device type is part of the tuple.
        {"OtherDisplayName", destination(u"srv"_s, u"http"_s, u"PrinterA"_s, u"Home"_s, u"00001"_s), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.isEqualTonNbpTuple(&c.other), c.equal);
        // The comparison is made from both sides, since a product missing on one side must count
        // as a difference whichever record is asked.
        EXPECT_EQ(c.other.isEqualTonNbpTuple(&base), c.equal);
    }
    DestinationInfo otherDevice = base;
    otherDevice.setIotType(9);
    EXPECT_TRUE(base.isEqualTonNbpTuple(&otherDevice));
    // A null record is a permitted argument and is equal to nothing.
    EXPECT_FALSE(base.isEqualTonNbpTuple(nullptr));
    // An absent code and an empty one read the same.
    const DestinationInfo absent = destination(u"srv"_s, u"http"_s, u"PrinterA"_s);
    // This record stores an empty product code and the one above stores no key for it. The tuple
    // compares what the getters read, so the two are equal.
    const DestinationInfo empty = destination(u"srv"_s, u"http"_s, u"PrinterA"_s, {}, u""_s);
    EXPECT_TRUE(absent.isEqualTonNbpTuple(&empty));
}
