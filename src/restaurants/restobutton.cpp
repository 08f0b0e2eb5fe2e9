#include "restaurants/restobutton.h"

#include "restaurants/restodownloader.h"

#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

RestoButton::RestoButton(RestoDownloader* downloader, QWidget* parent)
    : QFrame(parent)
    , downloader(downloader)
    , captionLabel(new QLabel(tr("Menus"), this))
    , textLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("resto"));
    QFile style(QStringLiteral(":/style/restobutton.css"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(style.readAll()));

    auto* layout = new QVBoxLayout(this);
    captionLabel->setObjectName(QStringLiteral("caption"));
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel->setObjectName(QStringLiteral("white"));
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setText(tr("Click to compare."));
    textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(captionLabel);
    layout->addWidget(textLabel);

    updateBestResto();
    connect(downloader, &RestoDownloader::restoDlEnd, this, &RestoButton::updateBestResto);
    if (QSettings().value(QStringLiteral("auto_update"), false).toBool())
        downloader->downloadMenus(-1);
    connect(downloader, &RestoDownloader::favFoodListChanged, this, &RestoButton::updateBestResto);
}

QString RestoButton::suggestionText(const QString& restoName, const QStringList& dishes)
{
    // The dishes are the user's own patterns and the name could come from anywhere: both are
    // escaped, so that a "<" or "&" shows as typed and no markup of theirs is ever rendered.
    QString text = tr("<font size=12px>Why not</font> ") + restoName.toHtmlEscaped() + tr(" <font size=12px>(");
    for (const QString& dish : dishes)
        text += dish.toHtmlEscaped() + tr(", ");
    text.chop(2);
    text += tr(")</font> ?");
    return text;
}

void RestoButton::updateBestResto()
{
    QString name;
    QStringList dishes;
    if (!downloader->findBestResto(name, dishes)) {
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setText(tr("Click to compare."));
        qDebug("No best resto found.");
        return;
    }
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setText(suggestionText(name, dishes));
}

void RestoButton::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    setPressedLook(true);
    emit restoViewRequested();
}

void RestoButton::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    setPressedLook(false);
}

void RestoButton::setPressedLook(bool pressed)
{
    // A frame has no pressed state of its own; the style sheet keys its look on this property.
    setProperty("pressed", pressed);
    style()->unpolish(this);
    style()->polish(this);
}
