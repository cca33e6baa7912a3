#pragma once

#include <QString>
#include <QWidget>

struct AppContext;

// The structure report's form: made once at start-up and never shown. It
// keeps the report's title, which the print command sets; the title stays
// until the next print.
class TFDruckStrukt : public QWidget
{
    Q_OBJECT

public:
    explicit TFDruckStrukt(AppContext &ctx, QWidget *parent = nullptr);

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

private:
    QString m_title;
};
