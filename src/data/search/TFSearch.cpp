/*
 * A frameless, stay-on-top, non-modal progress dialog. It plays an optional animation only while
 * visible. The Abort button and Escape both only set the stop flag, which the search polls. The
 * bar's range is an int while record counts are qint64, so SetRange picks a power-of-two scale
 * that SetPosition divides by and Position multiplies by.
 */
#include "data/search/TFSearch.h"

#include "shell/Guarded.h"

#include "core/AppContext.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFSearch.h"

#include <QFileInfo>
#include <QMovie>

TFSearch::TFSearch(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFSearch>())
{
    ui->setupUi(this);
    setModal(false);
    // The animation is optional: without the file m_movie stays null, and the show and hide
    // handlers skip it.
    const QString clip = ctx.paths.ProgramFile(QStringLiteral("ani.gif"));
    if (QFileInfo::exists(clip)) {
        m_movie = new QMovie(clip, QByteArray(), this);
        m_movie->setScaledSize(QSize(32, 32));
        ui->Animate1->setMovie(m_movie);
    }
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { B_AbortClick(); }));
    CenterOnScreen(this);
}

TFSearch::~TFSearch() = default;

void TFSearch::showEvent(QShowEvent *event)
{
    if (m_movie)
        m_movie->start();
    QDialog::showEvent(event);
}

void TFSearch::hideEvent(QHideEvent *event)
{
    if (m_movie)
        m_movie->stop();
    QDialog::hideEvent(event);
}

void TFSearch::SetRange(qint64 maximum)
{
    // Reset on each call so a small range after a huge one does not keep the old coarse scale.
    m_scale = 1;
    // For 5,000,000,000 records the scale doubles to 4, since 2,500,000,000 exceeds the int
    // maximum and 1,250,000,000 does not.
    while (maximum / m_scale > std::numeric_limits<int>::max())
        m_scale *= 2;
    ui->PB_Status->setRange(0, int(maximum / m_scale));
}

void TFSearch::SetPosition(qint64 position)
{
    // Relies on SetRange having set the scale for the same count.
    ui->PB_Status->setValue(int(position / m_scale));
}

qint64 TFSearch::Position() const
{
    // Rounded down to a multiple of the scale: with scale 4, position 10 reads back as 8.
    return qint64(ui->PB_Status->value()) * m_scale;
}
