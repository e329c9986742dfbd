// The remote-config client's values: each conversion by the text the server gave, and what a
// text of the wrong kind does.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/remote_config/remote_config.h"

namespace sdk {
namespace {

ConfigValue Remote(const char* text) {
    return {ValueSource::RemoteValue, text};
}

TEST(ConfigValueTest, ConversionsTakeWholeTextsOfTheirKindAndRefuseTheRest) {
    EXPECT_EQ(Remote("42").LongValue(), 42);
    EXPECT_EQ(Remote("-9000000000").LongValue(), -9000000000LL);
    EXPECT_DOUBLE_EQ(Remote("2.5").DoubleValue(), 2.5);
    EXPECT_DOUBLE_EQ(Remote("1e3").DoubleValue(), 1000);
    EXPECT_EQ(Remote("abc").ByteArrayValue(), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(Remote("[0,10]").StringValue(), "[0,10]");
    for (const char* yes : {"true", "TRUE", "1"})
        EXPECT_TRUE(Remote(yes).BooleanValue()) << yes;
    for (const char* no : {"false", "False", "0"})
        EXPECT_FALSE(Remote(no).BooleanValue()) << no;

    for (const char* notInteger : {"", "2.5", "12abc", "99999999999999999999", "true"})
        EXPECT_THROW(Remote(notInteger).LongValue(), std::invalid_argument) << notInteger;
    for (const char* notNumber : {"", "fast", "1e999", "3 "})
        EXPECT_THROW(Remote(notNumber).DoubleValue(), std::invalid_argument) << notNumber;
    for (const char* notBool : {"", "yes", "2", "truthy"})
        EXPECT_THROW(Remote(notBool).BooleanValue(), std::invalid_argument) << notBool;
}

TEST(ConfigValueTest, AStaticValueReadsAsEmptyZeroAndFalse) {
    ConfigValue none;
    EXPECT_EQ(none.Source, ValueSource::StaticValue);
    EXPECT_EQ(none.StringValue(), "");
    EXPECT_EQ(none.LongValue(), 0);
    EXPECT_EQ(none.DoubleValue(), 0);
    EXPECT_FALSE(none.BooleanValue());
}

}  // namespace
}  // namespace sdk
