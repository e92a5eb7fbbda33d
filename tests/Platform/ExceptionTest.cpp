/*
 * Throws a Platform::Exception and catches it as std::exception, as general handlers do. The typed
 * accessors keep name and reason apart, while what() joins them with a colon and a space in UTF-8.
 */
#include "Platform/Exception.h"

#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

TEST(Exception, CarriesNameAndReasonAndWhatInUtf8)
{
    try {
        throw Exception(u"Connection Error"_s, u"Can’t reach “server”"_s);
    } catch (const std::exception& caught) {
        // The pointer form gives null for another type, which the assertion can report, where a
        // reference cast would throw.
        const auto* exception = dynamic_cast<const Exception*>(&caught);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->name(), u"Connection Error"_s);
        EXPECT_EQ(exception->reason(), u"Can’t reach “server”"_s);
        EXPECT_EQ(QString::fromUtf8(caught.what()), u"Connection Error: Can’t reach “server”"_s);
    }
}

} // namespace
