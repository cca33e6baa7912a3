#include "shell/TFArbeite.h"

#include "core/AppContext.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFArbeite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMovie>

TFArbeite::TFArbeite(AppContext &, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFArbeite>())
{
    ui->setupUi(this);
    setModal(false);
    setFixedSize(size());
    CenterOnScreen(this);
}

TFArbeite::~TFArbeite() = default;

void TFArbeite::SetClip(const QString &fileName)
{
    delete m_movie;
    m_movie = nullptr;
    ui->Animate1->clear();
    if (!QFileInfo::exists(fileName))
        return;
    m_movie = new QMovie(fileName, QByteArray(), this);
    if (!m_movie->isValid()) {
        delete m_movie;
        m_movie = nullptr;
        return;
    }
    ui->Animate1->setMovie(m_movie);
    m_movie->jumpToFrame(0);
    if (isVisible())
        m_movie->start();
}

void TFArbeite::showEvent(QShowEvent *event)
{
    if (m_movie)
        m_movie->start();
    QDialog::showEvent(event);
}

void TFArbeite::hideEvent(QHideEvent *event)
{
    if (m_movie)
        m_movie->stop();
    QDialog::hideEvent(event);
}

WorkingWindowScope::WorkingWindowScope(TFArbeite *window) : m_window(window)
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    QCoreApplication::processEvents();
}

WorkingWindowScope::~WorkingWindowScope()
{
    if (m_window)
        m_window->hide();
}
