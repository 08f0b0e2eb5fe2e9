#pragma once

#include <QFrame>

class QLabel;
class RestoDownloader;

// Home card suggesting the restaurant whose menus of today hold the most favourite dishes;
// a tap asks for the menus.
class RestoButton : public QFrame
{
    Q_OBJECT

public:
    RestoButton(RestoDownloader* downloader, QWidget* parent);

    // The card's line for a restaurant and the dishes found there, as rich text in which the
    // name and the dishes show exactly as written.
    static QString suggestionText(const QString& restoName, const QStringList& dishes);

signals:
    void restoViewRequested();

protected slots:
    // Asks for the suggestion again; the text changes when the search brings it.
    void updateBestResto();
    void onBestRestoFound(int resto, const QStringList& dishes);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPressedLook(bool pressed);
    void fitText();

    RestoDownloader* downloader;
    QLabel* captionLabel;
    QLabel* textLabel;
};
