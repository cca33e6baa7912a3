/*
 * SetBytes keeps the given bytes and tries to read them as an image. A stacked layout then
 * switches between a label showing the picture and a read-only hex view. Resizing rescales the
 * picture from the kept image, and HexDump builds the hex view's text.
 */
#include "data/BlobView.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>

namespace {

// A hex dump of a large value stops here; the value itself is kept whole.
constexpr qsizetype kHexLimit = 64 * 1024;

} // namespace

BlobView::BlobView(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_pictureLabel(new QLabel(this)),
      m_hex(new QPlainTextEdit(this))
{
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_pictureLabel->setMinimumSize(16, 16);
    // The Ignored size policy keeps a large pixmap from growing the label, so the label's size is
    // the room the layout gives and showPicture can scale into it.
    m_pictureLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_hex->setReadOnly(true);
    m_hex->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_hex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_stack->addWidget(m_pictureLabel);
    m_stack->addWidget(m_hex);
    setMinimumHeight(80);
}

void BlobView::SetBytes(const QByteArray &bytes, bool isNull)
{
    if (isNull && m_null && bytes.isEmpty() && m_bytes.isEmpty())
        return; // shows nothing already (clearing the hex view lays out its document anew)
    m_bytes = bytes;
    m_null = isNull;
    m_image = QImage();
    if (!isNull && !bytes.isEmpty()) {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A buffer has no file name suffix, so the reader must judge the format from the bytes
        // themselves.
        reader.setDecideFormatFromContent(true);
        m_image = reader.read();
    }
    // A failed or skipped read leaves a null image. Anything that cannot be read as a picture
    // falls to the hex view, and null or empty values fall to the empty label.
    m_picture = !m_image.isNull();
    if (m_picture) {
        m_hex->clear();
        m_stack->setCurrentWidget(m_pictureLabel);
        showPicture();
    } else if (!isNull && !bytes.isEmpty()) {
        m_pictureLabel->clear();
        m_hex->setPlainText(HexDump(bytes, kHexLimit));
        m_stack->setCurrentWidget(m_hex);
    } else {
        m_pictureLabel->clear();
        m_hex->clear();
        m_stack->setCurrentWidget(m_pictureLabel);
    }
}

QString BlobView::HexText() const
{
    return m_stack->currentWidget() == m_hex ? m_hex->toPlainText() : QString();
}

void BlobView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rescaled from m_image each time, so shrinking and then growing again does not lose
    // resolution.
    if (m_picture)
        showPicture();
}

// Shown at its own size, or scaled down to fit; never scaled up.
void BlobView::showPicture()
{
    QPixmap pixmap = QPixmap::fromImage(m_image);
    const QSize room = m_pictureLabel->size();
    // For example, an 800x600 image in a 400x400 label becomes 400x300.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_pictureLabel->setPixmap(pixmap);
}

QString BlobView::HexDump(const QByteArray &bytes, qsizetype maxBytes)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype shown = std::min(bytes.size(), maxBytes);
    QString out;
    out.reserve((shown / 16 + 2) * 78);
    for (qsizetype line = 0; line < shown; line += 16) {
        // The offset is eight upper-case hex digits and two blanks, e.g. the third line starts
        // "00000020  ".
        out += QStringLiteral("%1  ").arg(line, 8, 16, QLatin1Char('0')).toUpper();
        const qsizetype end = std::min(line + 16, shown);
        // Runs over all 16 columns, so a short last line is padded with blanks and its text column
        // lines up with the others.
        for (qsizetype i = line; i < line + 16; ++i) {
            if (i < end) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                out += QLatin1Char(digits[b >> 4]);
                out += QLatin1Char(digits[b & 15]);
                out += QLatin1Char(' ');
            } else {
                out += QLatin1String("   ");
            }
        }
        out += QLatin1Char(' ');
        for (qsizetype i = line; i < end; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            // Printable ASCII shows as itself; control bytes and bytes from 0x7F up show as a dot.
            out += (b >= 0x20 && b < 0x7f) ? QChar(b) : QLatin1Char('.');
        }
        out += QLatin1Char('\n');
    }
    // Added only when bytes were cut, e.g. a 70000-byte value shows 65536 bytes and then "...".
    if (bytes.size() > shown)
        out += QLatin1String("...\n");
    return out;
}
