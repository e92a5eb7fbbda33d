/*
 * Checks how XML from print service replies becomes typed objects, and how the helpers below that
 * read text and numbers. Element parses a fragment and lends out its first element, which the
 * tests pass to a deserializeNode function or to SoapRuntime::directText. The results are
 * optionals and variants, so stringOf and objectOf unpack them for comparison. One test also
 * measures heap use through AllocatedBytes, which needs the sanitizer hooks declared below. Much
 * of the checking concerns the difference between a missing value, an empty one and one that
 * cannot be decoded.
 */
#include "Common/WebService/PrintService/PrintService.h"
#include "Common/WebService/PrintService/PrintServiceResults.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintService_PropKeyValue.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFontListResponse.h"
#include "GermanLocale.h"
#include "PrintTo.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <atomic>

// The sanitizers' allocator calls these hooks for every block it hands out and takes back; a
// build without it has no such function.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*)) __attribute__((weak));

using namespace Qt::StringLiterals;

namespace {

// Parses one element, with the prefixes a reply would declare around it.
class Element {
public:
    explicit Element(const QByteArray& inner)
    {
        // This is the only call to initialize() in these tests, so decoding relies on an Element
        // having been built first.
        PrintService::initialize();
        const QByteArray text = "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:vk=\"vk:qora\">" +
                                inner + "</r>";
        // The tree does not refer to text once parsing is done, so the local buffer may go. The
        // fragment must be well formed: a failed parse yields a null document, and the next line
        // reads the root's children.
        m_doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        m_node = xmlDocGetRootElement(m_doc)->children;
        // Passes over whitespace and other nodes before the first element. The node stays null if
        // the fragment has no element.
        while (m_node && m_node->type != XML_ELEMENT_NODE)
            m_node = m_node->next;
    }
    // Frees the whole tree, so a pointer from node() is valid only while its Element lives.
    ~Element() { xmlFreeDoc(m_doc); }
    // A copy would free the same document a second time.
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    xmlNode* node() const { return m_node; }

private:
    xmlDoc* m_doc = nullptr;
    xmlNode* m_node = nullptr;
};

QString stringOf(const std::optional<SoapValue>& value)
{
    return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : u"<none>"_s;
}

// The bytes the heap hands out while an object of this class lives. The hooks stay installed for
// the process once the first object was made, and count nothing outside such a lifetime.
class AllocatedBytes {
public:
    // The hook function is a weak symbol, so its address is null when no sanitizer runtime is
    // linked in. Check this before constructing an object, because the constructor calls the
    // function.
    static bool available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }

    AllocatedBytes()
    {
        // The static local registers the hooks once per process; later objects only check the
        // remembered result.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        EXPECT_TRUE(installed);
        // Counting starts last, after the total is cleared and the check above is done, so neither
        // adds to the figure. Only one object may live at a time, since both statics are shared.
        s_bytes = 0;
        s_counting = true;
    }
    ~AllocatedBytes() { s_counting = false; }
    AllocatedBytes(const AllocatedBytes&) = delete;
    AllocatedBytes& operator=(const AllocatedBytes&) = delete;

    // The sum of all sizes requested, not the memory still in use: onFree subtracts nothing, so
    // short-lived copies count as well.
    quint64 bytes() const { return s_bytes; }

private:
    static void onMalloc(const volatile void* /*block*/, size_t size)
    {
        if (s_counting)
            s_bytes += size;
    }
    static void onFree(const volatile void* /*block*/) {}

    // Atomic because the allocator can call the hooks from any thread.
    static inline std::atomic<bool> s_counting{false};
    static inline std::atomic<quint64> s_bytes{0};
};

// Gives null both when the value holds no object and when the object is of another class.
template <class T> std::shared_ptr<T> objectOf(const SoapValue& value)
{
    const auto* object = std::get_if<std::shared_ptr<SoapObject>>(&value);
    return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
}

TEST(PrintServiceResultsTest, WordsMapToTheirTableCodes)
{
    struct Case {
        std::optional<QString> word;
        qint32 cms, resource, service;
    };
    // Each word is looked up in three separate tables, and a word a table lacks gives 0. Matching
    // is exact in case and spacing: "ok" and " OK" give 0, and IniFileError and InifileError are
    // different words. The same word can have different codes, as "Error" does with 2, 2 and 41.
    const Case cases[] = {
        {u"OK"_s, 1, 1, 1},
        {u"Error"_s, 2, 2, 41},
        {u"ok"_s, 0, 0, 0},
        {u" OK"_s, 0, 0, 0},
        {u""_s, 0, 0, 0},
        {std::nullopt, 0, 0, 0},
        {u"IniFileError"_s, 0, 0, 16},
        {u"InifileError"_s, 0, 19, 0},
        {u"RscExist"_s, 3, 6, 0},
        {u"IccVersionError"_s, 0, 51, 0},
        {u"CalibPrtPapsizeTooSmall"_s, 6, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.word.value_or(u"<none>"_s).toStdString();
        EXPECT_EQ(PrintService_CmsResResult_enumFromString(c.word), c.cms) << name;
        EXPECT_EQ(PrintService_ResourceResult_enumFromString(c.word), c.resource) << name;
        EXPECT_EQ(PrintService_ServiceResult_enumFromString(c.word), c.service) << name;
    }
}

TEST(PrintServiceContainersTest, PairsKeepTextUnlessAContainerIsTyped)
{
    const Element plain("<item key=\"Name\"><val xsi:type=\"xsd:string\">Plain</val></item>");
    const auto pair = PrintService_PropKeyValue::deserializeNode(plain.node());
    EXPECT_EQ(pair->key(), u"Name"_s);
    EXPECT_EQ(stringOf(pair->val()), u"Plain"_s);

    // A simple type such as xsd:int is not converted: the value stays the text "5". The missing
    // key attribute gives an empty optional.
    const Element number("<item><val xsi:type=\"xsd:int\">5</val></item>");
    const auto numbered = PrintService_PropKeyValue::deserializeNode(number.node());
    EXPECT_FALSE(numbered->key());
    EXPECT_EQ(stringOf(numbered->val()), u"5"_s);

    // The vk:PropDict type turns the value into an object; the line breaks around the inner item
    // add no entry.
    const Element nested("<item key=\"K\"><val xsi:type=\"vk:PropDict\">\n  <item key=\"A\"><val>1</val></item>\n"
                         "</val></item>");
    const auto holding = PrintService_PropKeyValue::deserializeNode(nested.node());
    ASSERT_TRUE(holding->val());
    const auto dictionary = objectOf<PrintService_PropDict>(*holding->val());
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->item().size(), 1);

    const Element empty("<item key=\"K\"><val/></item>");
    EXPECT_FALSE(PrintService_PropKeyValue::deserializeNode(empty.node())->val());
    // The value is assembled from an entity, a character reference and a CDATA section: "<", "A"
    // and "&c" give "<A&c".
    const Element entities("<item key=\"a&amp;b\"><val>&lt;&#x41;<![CDATA[&c]]></val></item>");
    const auto escaped = PrintService_PropKeyValue::deserializeNode(entities.node());
    EXPECT_EQ(escaped->key(), u"a&b"_s);
    EXPECT_EQ(stringOf(escaped->val()), u"<A&c"_s);
}

TEST(PrintServiceContainersTest, ListsAndDictionariesFollowTheChildTypeRule)
{
    // Four of the seven items survive: A, B, the dictionary and C. The two empty ones and the
    // unknown vk class are dropped, while the undeclared prefix "nowhere" leaves C as plain text.
    // The attribute " 12ab" is read as 12.
    const Element list("<l d=\" 12ab\"><item xsi:type=\"xsd:string\">A</item><item>B</item>"
                       "<item xsi:type=\"vk:PropDict\"><item key=\"k\"><val>v</val></item></item>"
                       "<item/><item xsi:type=\"xsd:string\"/><item xsi:type=\"nowhere:PropDict\">C</item>"
                       "<item xsi:type=\"vk:NoSuchClass\"/></l>");
    const auto array = PrintService_PropArray::deserializeNode(list.node());
    ASSERT_EQ(array->item().size(), 4);
    EXPECT_EQ(std::get<QString>(array->item()[0]), u"A"_s);
    EXPECT_EQ(std::get<QString>(array->item()[1]), u"B"_s);
    EXPECT_TRUE(objectOf<PrintService_PropDict>(array->item()[2]));
    EXPECT_EQ(std::get<QString>(array->item()[3]), u"C"_s);
    EXPECT_EQ(array->d(), 12);

    // A dictionary keeps objects only: the untyped item becomes a key/value pair and the
    // vk:PropArray item an array. The string item and the element named other are left out. A d
    // without digits gives 0, not an empty optional.
    const Element dict("<d d=\"letters\"><item xsi:type=\"xsd:string\">x</item><item key=\"a\"/>"
                       "<item xsi:type=\"vk:PropArray\"/><other key=\"b\"/></d>");
    const auto dictionary = PrintService_PropDict::deserializeNode(dict.node());
    ASSERT_EQ(dictionary->item().size(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<PrintService_PropKeyValue>(dictionary->item()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PrintService_PropArray>(dictionary->item()[1]));
    EXPECT_EQ(dictionary->d(), 0);

    // An untyped item yields its own direct text, here only whitespace, and the item nested in it
    // is ignored. Whitespace is enough to keep the entry, unlike the empty item above.
    const Element untyped("<l>\n <item>\n  <item key=\"k\"/>\n </item>\n</l>");
    const auto whitespace = PrintService_PropArray::deserializeNode(untyped.node());
    ASSERT_EQ(whitespace->item().size(), 1);
    EXPECT_TRUE(std::get<QString>(whitespace->item()[0]).trimmed().isEmpty());
    // Without the attribute d is empty, as opposed to 0. The temporary Element lives until the end
    // of the full expression, so its node stays valid during decoding.
    EXPECT_FALSE(PrintService_PropArray::deserializeNode(Element("<l/>").node())->d());
}

TEST(PrintServiceMessagesTest, ResponsesDecodeTheirFieldsWithTheirTables)
{
    // RscExist is 3 in the cms table and 6 in the resource table, so the expected 3 shows which
    // table this reply uses.
    const Element deviceLink("<x><arry><item xsi:type=\"vk:PropDict\"/></arry><status>RscExist</status>"
                             "<other>1</other></x>");
    const auto response = PrintService_getDeviceLinkFileListResponse::deserializeNode(deviceLink.node());
    EXPECT_EQ(response->status(), 3);
    ASSERT_TRUE(response->arry());
    EXPECT_EQ(response->arry()->item().size(), 1);

    // The last arry wins even when its class is unknown: the good one before it is discarded.
    const Element replaced("<x><arry/><arry xsi:type=\"vk:Unknown\"/></x>");
    EXPECT_FALSE(PrintService_getDeviceLinkFileListResponse::deserializeNode(replaced.node())->arry());

    // This reply takes its code from a result element, so a status of OK leaves result at 0.
    const Element fonts("<x><status>OK</status></x>");
    EXPECT_EQ(PrintService_getFontListResponse::deserializeNode(fonts.node())->result(), 0);

    struct Case {
        QByteArray inner;
        std::optional<bool> bResult;
        std::optional<double> nDetail;
    };
    // Only lower-case true and false are accepted; "True" counts as missing. An empty nDetail is
    // 0, whereas an absent one is an empty optional. " -1.5e1x" gives -15: the leading space is
    // skipped and the trailing x ends the number.
    const Case cases[] = {
        {"<bResult>true</bResult><nDetail>2</nDetail>", true, 2.0},
        {"<bResult>True</bResult><nDetail/>", std::nullopt, 0.0},
        {"<bResult>false</bResult>", false, std::nullopt},
        {"<nDetail> -1.5e1x</nDetail>", std::nullopt, -15.0},
    };
    for (const Case& c : cases) {
        const Element element("<x>" + c.inner + "</x>");
        const auto jobs = PrintService_GetJobResourceListResponse::deserializeNode(element.node());
        EXPECT_EQ(jobs->bResult(), c.bResult) << c.inner.toStdString();
        EXPECT_EQ(jobs->nDetail(), c.nDetail) << c.inner.toStdString();
    }
}

TEST(SoapRuntimeTest, DirectTextJoinsThePiecesAroundOtherNodes)
{
    struct Case {
        QByteArray inner;
        std::optional<QString> text;
    };
    // Text inside child elements is left out, while comments and processing instructions merely
    // split the text around them. Whitespace is kept as it stands, and an element with no text of
    // its own gives an empty optional rather than an empty string.
    const Case cases[] = {
        {"<x>O<b/>K</x>", u"OK"_s},
        {"<x>a<b>inside</b>c<!-- note -->d<?pi data?>e</x>", u"acde"_s},
        {"<x><![CDATA[<a>]]><b/>&amp;&#x41;<b/> z </x>", u"<a>&A z "_s},
        {"<x>\n <b/>\t</x>", u"\n \t"_s},
        {"<x><b>inside only</b></x>", std::nullopt},
        {"<x/>", std::nullopt},
    };
    for (const Case& c : cases) {
        const Element element(c.inner);
        EXPECT_EQ(SoapRuntime::directText(element.node()), c.text) << c.inner.toStdString();
    }
}

// A text cut into many pieces by elements is joined with each piece copied a bounded number of
// times; copying the text so far for every piece would hand out about N^2 bytes.
TEST(SoapRuntimeTest, DirectTextOfManyPiecesGrowsLinearly)
{
    constexpr int kPieces = 20'000;
    QByteArray inner = "<x>";
    QString joined;
    for (int i = 0; i < kPieces; ++i) {
        // Every third piece has three characters in five bytes, the others one, and every fifth is
        // wrapped in CDATA. The empty element after each piece keeps neighbours from merging into
        // one text node.
        const QByteArray piece = i % 3 ? "O" : "\xc3\xa9t\xc3\xa9";
        inner += (i % 5 ? piece : "<![CDATA[" + piece + "]]>") + "<b/>";
        joined += QString::fromUtf8(piece);
    }
    const Element element(inner + "</x>");
    // The joined text is still compared without the hooks; the skip then leaves the test before
    // anything is counted.
    if (!AllocatedBytes::available()) {
        EXPECT_EQ(SoapRuntime::directText(element.node()), joined);
        GTEST_SKIP() << "no allocator hooks in this build: the bytes are not counted";
    }
    // Built after the input and the expected text, so that only the call below is measured.
    const AllocatedBytes allocated;
    const std::optional<QString> text = SoapRuntime::directText(element.node());
    // The limit is 20,000 * 256 = 5,120,000 bytes. The result has about 33,000 UTF-16 characters,
    // or 67 KB, so copying the text so far for each piece would take hundreds of megabytes.
    EXPECT_LE(allocated.bytes(), quint64(kPieces) * 256);
    EXPECT_EQ(text, joined);
}

TEST(SoapRuntimeTest, NumbersFollowTheGrammarInTheCLocale)
{
    // Must stay alive for the whole test. A German locale has a decimal comma, so "2.5" giving 2.5
    // and "1,5" giving 1 show that the locale has no influence.
    const GermanLocale german;
    ASSERT_TRUE(german.isSet());
    struct Case {
        std::optional<QString> text;
        double value;
    };
    // A number needs a digit before the point, so ".5" gives 0, while an unfinished "4." or "6e"
    // keeps the part already read. A value too large for a double gives 0, as do the words nan and
    // inf.
    const Case cases[] = {
        {u"2.5"_s, 2.5}, {u" \t+7"_s, 7}, {u"-3.25e2"_s, -325}, {u"1,5"_s, 1},    {u".5"_s, 0},
        {u"4."_s, 4},    {u"6e"_s, 6},    {u"abc"_s, 0},        {u""_s, 0},       {std::nullopt, 0},
        {u"1e999"_s, 0}, {u"nan"_s, 0},   {u"inf"_s, 0},        {u"12abc"_s, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoapRuntime::numberFromText(c.text), c.value) << c.text.value_or(u"<none>"_s).toStdString();
    // Whole numbers outside the 32-bit range stop at its nearest end instead of wrapping.
    EXPECT_EQ(SoapRuntime::int32FromText(u"99999999999"_s), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(SoapRuntime::int32FromText(u"-99999999999"_s), -2147483647 - 1);
    EXPECT_EQ(SoapRuntime::clampedInt32(1e300), 2147483647);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(SoapRuntime::clampedInt32(3.9), 3);
}

} // namespace
