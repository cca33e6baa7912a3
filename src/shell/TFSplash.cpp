/*
 * Builds the splash window from its form, adds the product picture from the program directory and
 * the version text, then centres it. The start-up code drives its progress bar through Progress().
 */
#include "shell/TFSplash.h"

#include "core/Paths.h"
#include "helpinfo/ProductInfo.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFSplash.h"

#include <QCoreApplication>
#include <QPixmap>

TFSplash::TFSplash(const ProgramPaths &paths, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFSplash>())
{
    ui->setupUi(this);
    const QPixmap picture(paths.ProgramFile(QStringLiteral("pictures/quarzel.png")));
    // A missing or unreadable picture leaves Image1 as the form defines it.
    if (!picture.isNull())
        ui->Image1->setPixmap(picture);
    ui->L_Version->setText(ProductInfo::VersionText());
    // The size is fixed before centring, so centring uses the final size.
    adjustSize();
    CenterOnScreen(this);
}

TFSplash::~TFSplash() = default;

QProgressBar *TFSplash::PB_Status() const
{
    return ui->PB_Status;
}

void TFSplash::Progress(int done, int total)
{
    ui->PB_Status->setRange(0, total);
    ui->PB_Status->setValue(done);
    // Lets the splash repaint while the caller keeps working without returning to the event loop.
    // For example, Progress(3, 10) shows the bar at three tenths.
    QCoreApplication::processEvents();
}
