#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

// The picture view of the data window: shows a binary value as a picture
// when Qt reads it as one (any image format with a plugin: PNG, JPEG, BMP,
// GIF, WebP where installed), otherwise as a hex dump. It only shows: the
// bytes it was given stay as they are, for saving them back unchanged.
class BlobView : public QWidget
{
    Q_OBJECT

public:
    explicit BlobView(QWidget *parent = nullptr);

    void SetBytes(const QByteArray &bytes, bool isNull);
    void Clear() { SetBytes({}, true); }
    const QByteArray &Bytes() const { return m_bytes; }
    bool IsNull() const { return m_null; }
    // The value was shown as a picture.
    bool ShowsPicture() const { return m_picture; }
    // What the hex view shows (empty while a picture or nothing shows).
    QString HexText() const;

    // Offset, sixteen bytes in hex and as Latin-1 text per line; at most
    // maxBytes bytes, then a line "..." when more follow.
    static QString HexDump(const QByteArray &bytes, qsizetype maxBytes);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    QStackedLayout *m_stack;
    QLabel *m_pictureLabel;
    QPlainTextEdit *m_hex;
    QByteArray m_bytes;
    QImage m_image;
    bool m_null = true;
    bool m_picture = false;
};
