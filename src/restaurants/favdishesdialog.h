#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class RestoDownloader;

// Edits the favourite dishes. Every change is stored at once through the downloader, so the
// home card follows while the dialog is still open.
class FavDishesDialog : public QDialog
{
    Q_OBJECT

public:
    FavDishesDialog(RestoDownloader* downloader, QWidget* parent);

protected slots:
    void addDish();
    void removeSelectedDish();

private:
    void refresh();
    void store();
    void updateRemoveButton();

    RestoDownloader* downloader;
    QStringList dishes;
    QListWidget* dishList;
    QLineEdit* dishEdit;
    QPushButton* addButton;
    QPushButton* doneButton;
    QPushButton* removeButton;
};
