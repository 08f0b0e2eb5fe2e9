#include "restaurants/restobutton.h"

#include "platform/locations.h"
#include "platform/networkwatcher.h"
#include "platform/settings.h"
#include "restaurants/logging.h"
#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"
#include "widgets/style.h"

#include <QDebug>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The card's own type size, and the smallest a long suggestion is shrunk to.
constexpr int TextPixelSize = 30;
constexpr int SmallestPixelSize = 14;
} // namespace

RestoButton::RestoButton(RestoDownloader* downloader, QWidget* parent, bool autoUpdate, NetworkWatcher* network)
    : QFrame(parent)
    , downloader(downloader)
    , captionLabel(new QLabel(tr("Menus"), this))
    , textLabel(new QLabel(this))
    , network(network)
    , autoUpdating(autoUpdate)
{
    setObjectName(QStringLiteral("resto"));
    Style::apply(this, QStringLiteral(":/style/restobutton.css"));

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
    setAccessibleName(tr("Restaurant suggestion"));
    setAccessibleDescription(textLabel->text());

    // The search reads every feed of the day, which may take long enough to be felt: it runs
    // aside, and the card keeps its text until the result comes.
    connect(downloader, &RestoDownloader::bestRestoFound, this, &RestoButton::onBestRestoFound);
    updateBestResto();
    connect(downloader, &RestoDownloader::restoDlEnd, this, &RestoButton::updateBestResto);
    if (network)
        connect(network, &NetworkWatcher::cameBack, this, &RestoButton::onCameBack);
    // Asked only when the card fetches by itself: the first question loads the system's
    // reachability backend, which a start without automatic updates does without.
    if (autoUpdating && inReach())
        fetchMissingFeeds();
    connect(downloader, &RestoDownloader::favFoodListChanged, this, &RestoButton::updateBestResto);
}

void RestoButton::setScale(qreal newScale)
{
    scale = newScale;
    Style::apply(this, QStringLiteral(":/style/restobutton.css"), scale);
    fitText();
}

void RestoButton::setAutoUpdate(bool on)
{
    autoUpdating = on;
    // From now on the service's returns are told to the card.
    if (on)
        inReach();
}

bool RestoButton::autoUpdate() const
{
    return autoUpdating;
}

void RestoButton::setReturnInterval(int ms)
{
    returns.setInterval(ms);
}

bool RestoButton::inReach() const
{
    return !network || network->reaches(Locations::host(Settings::RestaurantsHost));
}

void RestoButton::onCameBack(const QString& host)
{
    if (host != Locations::host(Settings::RestaurantsHost) || !autoUpdating)
        return;
    if (returns.due())
        fetchMissingFeeds();
}

// What is still missing of today's feeds: the run skips those it has.
void RestoButton::fetchMissingFeeds()
{
    returns.refreshed();
    downloader->downloadMenus(-1);
}

QString RestoButton::suggestionText(const QString& restoName, const QStringList& dishes)
{
    // The dishes are the user's own patterns and the name could come from anywhere: both are
    // escaped, so that a "<" or "&" shows as typed and no markup of theirs is ever rendered.
    QStringList escaped;
    for (const QString& dish : dishes)
        escaped.append(dish.toHtmlEscaped());
    return tr("<font size=12px>Why not</font> %1 <font size=12px>(%2)</font> ?")
        .arg(restoName.toHtmlEscaped(), escaped.join(QStringLiteral(", ")));
}

void RestoButton::updateBestResto()
{
    downloader->searchBestResto();
}

void RestoButton::onBestRestoFound(int resto, const QStringList& dishes)
{
    if (resto < 0 || resto >= RESTO_COUNT) {
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setText(tr("Click to compare."));
        setAccessibleDescription(textLabel->text());
        qCDebug(restaurantsLog, "No best resto found.");
    } else {
        const QString name = QString::fromUtf8(RESTO_NAMES[resto]);
        textLabel->setTextFormat(Qt::RichText);
        textLabel->setText(suggestionText(name, dishes));
        setAccessibleDescription(tr("Why not %1 (%2)?").arg(name, dishes.join(QStringLiteral(", "))) + QLatin1Char(' ')
                                 + tr("Press to see the menus."));
    }
    fitText();
}

void RestoButton::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitText();
}

// A long restaurant name with several dishes does not fit the card in its 30 px type: the
// text is set smaller, just enough to show whole.
void RestoButton::fitText()
{
    // Until the dashboard gives the card its rectangle there is nothing to fit to, and measuring
    // the caption would polish and lay out the card's labels at every start for nothing: the
    // first resize fits the text.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const QRect room = contentsRect().marginsRemoved(layout()->contentsMargins());
    const int width = room.width();
    const int height = room.height() - captionLabel->sizeHint().height() - layout()->spacing();
    const int designedSize = qRound(TextPixelSize * scale);
    int size = designedSize;
    if (width > 0 && height > 0) {
        QTextDocument document;
        document.setDocumentMargin(0);
        for (; size > qRound(SmallestPixelSize * scale); size -= 2) {
            QFont font = textLabel->font();
            font.setPixelSize(size);
            font.setBold(true);
            document.setDefaultFont(font);
            if (textLabel->textFormat() == Qt::RichText)
                document.setHtml(textLabel->text());
            else
                document.setPlainText(textLabel->text());
            document.setTextWidth(width);
            if (document.size().height() <= height)
                break;
        }
    }
    // The label's own rule wins over the card's style sheet, which sets the type of its labels.
    const QString rule = size == designedSize ? QString() : QStringLiteral("font-size: %1px;").arg(size);
    if (textLabel->styleSheet() != rule)
        textLabel->setStyleSheet(rule);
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
