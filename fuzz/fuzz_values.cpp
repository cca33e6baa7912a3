// Fuzzes the value texts typed into cells: the text form of bytes reads back
// to the same bytes, every checked text is either refused or already in its
// normal form once normalized, and cutting by characters never splits a
// surrogate pair.
#include "access/ServerValueText.h"
#include "dataset/DatabaseError.h"
#include "dataset/ValueConvert.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A normal form is a fixed point: normalizing it again changes nothing.
void checkNormalForm(const std::function<QString(const QString &)> &normalize, const QString &text)
{
    QString once;
    try {
        once = normalize(text);
    } catch (const EConvertError &) {
        return;
    }
    check(normalize(once) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(ValueConvert::BytesOfText(ValueConvert::BytesText(bytes)) == bytes);

    const QString text = QString::fromUtf8(bytes);
    const int decimals = size ? data[0] % 7 : 0;
    checkNormalForm(ServerValueText::Integer, text);
    checkNormalForm(ServerValueText::Number, text);
    checkNormalForm(ServerValueText::Date, text);
    checkNormalForm([decimals](const QString &t) { return ServerValueText::Time(t, decimals); }, text);
    checkNormalForm([decimals](const QString &t) { return ServerValueText::DateTime(t, decimals); }, text);
    const int bits = size ? 1 + data[size - 1] % 64 : 1;
    try {
        const QByteArray bit = ServerValueText::BitBytes(text, bits);
        check(bit.size() == (bits + 7) / 8);
        check(ServerValueText::BitBytes(ServerValueText::BitText(bit), bits) == bit);
    } catch (const EConvertError &) {
    }

    const QString cut = ValueConvert::LeftCodePoints(text, qsizetype(size % 16));
    check(text.startsWith(cut));
    check(cut.isEmpty() || !cut.back().isHighSurrogate() || cut.size() == text.size());
    return 0;
}
