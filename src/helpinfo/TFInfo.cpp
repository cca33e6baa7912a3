/*
 * Builds the fixed-size modal about box with the picture, version, publisher lines and the web and
 * mail addresses; each address and its caption are hidden when the address is empty. An event
 * filter makes the two address labels clickable. A click opens the web address, or the mail
 * address with a mailto: prefix, through OpenUrl, and a message follows when no application
 * handles it.
 */
#include "helpinfo/TFInfo.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFInfo.h"

#include <QMouseEvent>
#include <QPixmap>

TFInfo::TFInfo(AppContext &ctx, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFInfo>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size from the form is frozen, and the picture below is scaled from that width.
    setFixedSize(size());
    setModal(true);

    const QPixmap picture(ctx.paths.ProgramFile(QStringLiteral("pictures/quarzel.png")));
    // Without a picture file, the image label stays as designed; otherwise the picture is scaled
    // to 24 pixels less than the dialog's width.
    if (!picture.isNull())
        ui->Image1->setPixmap(picture.scaledToWidth(width() - 24, Qt::SmoothTransformation));
    ui->L_Version->setText(ProductInfo::VersionText());
    SetPublisher(QStringLiteral("Quarzel-Projekt\nFreie Software\nAdministration für\nMySQL und MariaDB"));
    SetAddresses(ProductInfo::WebAddress(), ProductInfo::SupportMail());
    ui->Label3->installEventFilter(this);
    ui->Label6->installEventFilter(this);
    CenterOnScreen(this);
}

TFInfo::~TFInfo() = default;

void TFInfo::SetPublisher(const QString &lines)
{
    ui->L_Herausgeber->setText(lines);
}

bool TFInfo::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts as a click; every event is still passed on to the base
    // filter.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->Label3)
            Label3Click();
        else if (watched == ui->Label6)
            Label6Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TFInfo::OeffneLink(const QString &address)
{
    if (address.isEmpty())
        return;
    if (!OpenUrl(AddressToUrl(address)))
        prompts().message(
            QString(), QStringLiteral("Es wurde keine Anwendung gefunden, um diesen Aufruf durchzuführen!"),
            Prompts::Icon::None, {Prompts::Button::Ok});
}

void TFInfo::SetAddresses(const QString &web, const QString &mail)
{
    ui->Label3->setText(web);
    ui->Label6->setText(mail);
    ui->Label2->setVisible(!web.isEmpty());
    ui->Label3->setVisible(!web.isEmpty());
    ui->Label5->setVisible(!mail.isEmpty());
    ui->Label6->setVisible(!mail.isEmpty());
}

void TFInfo::Label3Click()
{
    OeffneLink(ui->Label3->text());
}

void TFInfo::Label6Click()
{
    const QString mail = ui->Label6->text();
    // An empty mail text gives an empty address, which OeffneLink ignores.
    OeffneLink(mail.isEmpty() ? QString() : QStringLiteral("mailto:") + mail);
}
