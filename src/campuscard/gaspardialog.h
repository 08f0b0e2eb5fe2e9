#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class SecureStore;

// Asks for the campus login's user name and password, offers to remember the password in the
// secure store, and hands both back to the caller through pointers.
class GasparDialog : public QDialog
{
    Q_OBJECT

public:
    GasparDialog(QString* username, QString* password, bool* validated, QWidget* parent);
    ~GasparDialog() override;

    // The remembered password: the secure store's entry, else a value left under the old
    // "password" setting. Empty when there is none. Answers from the event loop.
    static void readRememberedPassword(SecureStore* store, const std::function<void(const QString&)>& done);
    // Erases the secure store's entry and empties the old "password" setting.
    static void eraseRememberedPassword(SecureStore* store);

    // Closing the dialog, however it closes, empties its fields: what was typed or remembered
    // does not stay behind in them.
    void done(int result) override;

private slots:
    void validate();
    void changeWarningDisplay(bool checked);

private:
    void onRememberedPassword(const QString& password, bool persistent);
    void showStoreAbsent();
    void clearFields();

    QString* usernameOut;
    QString* passwordOut;
    QGridLayout* grid;
    QLineEdit* usernameField;
    QLineEdit* passwordField;
    QCheckBox* rememberBox;
    QLabel* warningLabel;
    bool* validatedOut;
    QLabel* storeAbsentLabel;
    SecureStore* store;
    bool closed = false;
};
