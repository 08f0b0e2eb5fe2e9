#pragma once

#include <QWidget>

class QGridLayout;
class QListWidget;
class QPushButton;
class QResizeEvent;
class QXmlStreamReader;
class RestoDownloader;

// The restaurants' menus: the twelve restaurants on the left (above, on a narrow screen), the
// chosen one's menus of today on the right (below), and the way to the favourite dishes. A feed that is not today's is asked of
// the downloader first.
class RestoWidget : public QWidget
{
    Q_OBJECT

public:
    RestoWidget(RestoDownloader* downloader, QWidget* parent);

    int currentResto() const;
    // Shows the menus of restaurant `resto` (0 to 11).
    void showResto(int resto);

    // The accent repair applied to every title and dish shown.
    static void cleanMenuText(QString& text);

    // Whether the restaurants are listed above the menus rather than beside them.
    bool isStacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void displayResto(int resto);
    void loadXML();
    void loadXML(QXmlStreamReader& xml);
    void setFavDishes();
    void onFeedHandled(int resto);
    void onRunFinished();

private:
    void showStatus(const QString& text);
    void arrange(bool stacked);

    RestoDownloader* downloader;
    int current;
    bool mayDownload;
    // Whether the page waits for a run to handle the current restaurant's feed.
    bool waiting;
    bool stacked;
    QGridLayout* layout;
    QListWidget* restoList;
    QListWidget* menuList;
    QPushButton* favButton;
};
