// How the import reads a file's values: the number format a file's own
// values show, and each value as the server gets it or the reason its row
// fails, never a value changed by guessing.
#include "data/import/ValueFormats.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using formats::BinaryForm;
using formats::ValueKind;

// DetectNumberFormat looks at every value of a column and decides the separators only from values
// that allow one reading. For example, "0.5" has a single digit after the point, so the point must
// be the decimal separator, which gives "." and ",". "1.500" alone could mean one and a half or
// fifteen hundred, so it leaves found false with the defaults "." and "".
TEST(NumberFormatOfAFile, TakenFromValuesThatCanOnlyMeanOneThing)
{
    // Each field is the expected member of the returned NumberFormat. In these cases eitherWay is
    // true when some value, such as "1.500", reads both ways. conflict is true when two values
    // demand opposite formats.
    struct Case
    {
        QStringList values;
        bool found;
        const char *decimal;
        const char *thousands;
        bool eitherWay;
        bool conflict;
    };
    // "1.500.000" has repeated points, which can only be grouping, so the decimal separator
    // becomes ",". Exponent and four-digit forms such as "1.5e300" or "1234.5" fix "." as the
    // decimal separator. Text, dates and "1.2.3" prove nothing and leave found false.
    const Case cases[] = {
        {{"0.5", "1.500"}, true, ".", ",", true, false},
        {{"1.500", "123.456"}, false, ".", "", true, false},
        {{"0,5", "1.500"}, true, ",", ".", true, false},
        {{"1.234,5"}, true, ",", ".", false, false},
        {{"1,234.5"}, true, ".", ",", false, false},
        {{"1.500.000"}, true, ",", ".", false, false},
        {{"-2.5e-300", "1.5e300"}, true, ".", ",", false, false},
        {{"1234.5"}, true, ".", ",", false, false},
        {{"12", "abc", "2026-12-24", "1.2.3"}, false, ".", "", false, false},
        {{"0.5", "0,5"}, false, ".", "", false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.values.join(QLatin1Char(' ')).toStdString());
        // The separators are compared as strings, so an empty thousands separator must come back
        // as an empty string, not a null one.
        const NumberFormat f = DetectNumberFormat(k.values);
        EXPECT_EQ(f.found, k.found);
        EXPECT_EQ(f.decimal, QLatin1String(k.decimal));
        EXPECT_EQ(f.thousands, QLatin1String(k.thousands));
        EXPECT_EQ(f.eitherWay, k.eitherWay);
        EXPECT_EQ(f.conflict, k.conflict);
    }
}

// ToServerValue gives the bytes to send, whether they go bare, or an error naming the column.
// Separators are only rewritten where the chosen format reads the value in one way.
TEST(ValuesForTheServer, ConvertedOnlyWhereTheChosenFormatReadsThemOneWay)
{
    struct Case
    {
        ImportTarget target;
        const char *thousands;
        const char *decimal;
        BinaryForm binary;
        bool typed;
        QByteArray value;
        std::optional<QByteArray> sent; // nothing: the row fails
        // Expected bare flag: true for the BIT and Boolean targets and the typed year, false for
        // the rest.
        bool bare;
    };
    // The second member is the target's bit flag, printed as "bit" in the trace; bits and flag set
    // it, the others do not.
    const ImportTarget decimal{ValueKind::Decimal, false}, integer{ValueKind::Integer, false},
        blob{ValueKind::Binary, false}, bits{ValueKind::Binary, true}, flag{ValueKind::Boolean, true},
        year{ValueKind::Year, false};
    // Worked cases with thousands "" and decimal ".": "1.500" fails because a point before exactly
    // three digits could be grouping. "0.500" passes because a leading zero cannot start a group,
    // and "1234.5" passes because four digits come before the point. The hex spelling and the
    // base64 spelling give the same six bytes. The base64 text with a missing character fails, as
    // does non-hex "0x0G".
    const Case cases[] = {
        // The file's own format: "." decimals, "," thousands.
        {decimal, ",", ".", BinaryForm::AsRead, false, "1.500", "1.500", false},
        {decimal, ",", ".", BinaryForm::AsRead, false, "1,500.25", "1500.25", false},
        {decimal, ",", ".", BinaryForm::AsRead, false, "1,5", std::nullopt, false},
        // The classic German format, chosen by hand.
        {decimal, ".", ",", BinaryForm::AsRead, false, "1.500", "1500", false},
        {decimal, ".", ",", BinaryForm::AsRead, false, "1.234,5", "1234.5", false},
        {decimal, ".", ",", BinaryForm::AsRead, false, "1.2.3", std::nullopt, false},
        {decimal, ".", ",", BinaryForm::AsRead, false, "1,2,3", std::nullopt, false},
        // The machine form has one reading: the server reads it.
        {decimal, ".", ",", BinaryForm::AsRead, false, "12.5", "12.5", false},
        {decimal, ".", ",", BinaryForm::AsRead, false, "1.5e300", "1.5e300", false},
        // No thousands separator: a point before three digits reads either way.
        {decimal, "", ".", BinaryForm::AsRead, false, "1.500", std::nullopt, false},
        {decimal, "", ".", BinaryForm::AsRead, false, "-123.456", std::nullopt, false},
        {decimal, "", ".", BinaryForm::AsRead, false, "0.500", "0.500", false},
        {decimal, "", ".", BinaryForm::AsRead, false, "1234.5", "1234.5", false},
        {decimal, "", ".", BinaryForm::AsRead, false, "1.5e300", "1.5e300", false},
        // No number at all: the server judges it.
        {integer, "", ".", BinaryForm::AsRead, false, "abc", "abc", false},
        // Binary values as the file spells them.
        {blob, "", ".", BinaryForm::Hex, false, "0x0D0A09225C27", QByteArray("\r\n\t\"\\'"), false},
        {blob, "", ".", BinaryForm::Hex, false, "0x", QByteArray(), false},
        {blob, "", ".", BinaryForm::Hex, false, "DQoJIlwn", std::nullopt, false},
        {blob, "", ".", BinaryForm::Hex, false, "0x0G", std::nullopt, false},
        {blob, "", ".", BinaryForm::Base64, false, "DQoJIlwn", QByteArray("\r\n\t\"\\'"), false},
        {blob, "", ".", BinaryForm::Base64, false, "DQoJIlw", std::nullopt, false},
        {blob, "", ".", BinaryForm::AsRead, false, "DQoJIlwn", QByteArray("DQoJIlwn"), false},
        // BIT columns take numbers.
        {bits, "", ".", BinaryForm::Hex, false, "255", "255", true},
        {bits, "", ".", BinaryForm::Hex, false, "0xFF", "0xFF", true},
        {bits, "", ".", BinaryForm::Hex, false, "b'1010'", "b'1010'", true},
        {bits, "", ".", BinaryForm::Hex, false, "1; DROP", std::nullopt, true},
        {bits, "", ".", BinaryForm::Base64, false, "/w==", "0xFF", true},
        {bits, "", ".", BinaryForm::Base64, false, "255", "255", true},
        {bits, "", ".", BinaryForm::AsRead, false, QByteArray("\xff", 1), "0xFF", true},
        {bits, "", ".", BinaryForm::AsRead, false, "1", "0x31", true},
        {flag, "", ".", BinaryForm::Base64, true, "True", "1", true},
        {flag, "", ".", BinaryForm::AsRead, true, QByteArray("\x01", 1), "1", true},
        {flag, "", ".", BinaryForm::AsRead, true, "0", "0", true},
        {flag, "", ".", BinaryForm::AsRead, true, "2", std::nullopt, true},
        // A number cell 0 is the year 0000; the text '0' is 2000, as the server reads it.
        {year, "", ".", BinaryForm::AsRead, true, "0", "0", true},
        {year, "", ".", BinaryForm::AsRead, false, "0", "0", false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.target.kind) << " bit " << k.target.bit << " '"
                                        << k.value.toStdString() << "' thousands '" << k.thousands
                                        << "' decimal '" << k.decimal << "' binary " << int(k.binary));
        ValueRules rules;
        // Typed cells come from a source with real number types, so separator conversion is
        // switched off for them.
        rules.convertFormats = !k.typed;
        rules.formats.thousandsSeparator = QLatin1String(k.thousands);
        rules.formats.decimalSeparator = QLatin1String(k.decimal);
        rules.binaryForm = k.binary;
        rules.typedValues = k.typed;
        const ServerValue v = ToServerValue(k.target, k.value, rules, QStringLiteral("col"));
        // A failing case only checks that the error names the column passed in, "col", not its
        // exact wording.
        if (!k.sent) {
            EXPECT_NE(v.error, QString());
            EXPECT_TRUE(v.error.contains(QLatin1String("col"))) << v.error.toStdString();
            continue;
        }
        EXPECT_EQ(v.error, QString());
        EXPECT_EQ(v.bytes, *k.sent);
        EXPECT_EQ(v.bare, k.bare);
    }
}

} // namespace
