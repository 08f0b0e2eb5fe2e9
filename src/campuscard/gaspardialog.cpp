#include "campuscard/gaspardialog.h"

#include "platform/securestore.h"
#include "platform/settings.h"
#include "widgets/screenfit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A copy in a buffer of its own, shared with nothing: its holder alone decides when it is wiped.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}
} // namespace

GasparDialog::GasparDialog(QString* username, QString* password, bool* validated, QWidget* parent)
    : QDialog(parent)
    , usernameOut(username)
    , passwordOut(password)
    , grid(new QGridLayout(this))
    , usernameField(new QLineEdit(this))
    , passwordField(new QLineEdit(this))
    , rememberBox(new QCheckBox(tr("Remember password"), this))
    , warningLabel(new QLabel(tr("Remembering password may be unsafe !"), this))
    , validatedOut(validated)
    , storeAbsentLabel(new QLabel(this))
    , store(new SecureStore(SecureStore::campusLoginKey(), this))
{
    *validatedOut = false;
    // The dialog follows its contents: the warning and the note come and go after it is shown.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    grid->addWidget(new QLabel(tr("Username :"), this), 0, 0);
    usernameField->setText(Settings::value(Settings::Username));
    grid->addWidget(usernameField, 0, 1);

    grid->addWidget(new QLabel(tr("Password :"), this), 1, 0);
    passwordField->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordField, 1, 1);

    rememberBox->setChecked(Settings::value(Settings::RememberPassword));
    grid->addWidget(rememberBox, 2, 0, 1, 2);

    QFont bold = warningLabel->font();
    bold.setWeight(QFont::Bold);
    warningLabel->setFont(bold);
    grid->addWidget(warningLabel, 3, 0, 1, 2);
    warningLabel->hide();

    auto* validateButton = new QPushButton(tr("Validate"), this);
    grid->addWidget(validateButton, 4, 0, 1, 2);

    storeAbsentLabel->setText(tr("The password cannot be remembered: no secure store answers. "
                                 "It is kept only until Velmora closes."));
    storeAbsentLabel->setWordWrap(true);
    grid->addWidget(storeAbsentLabel, 5, 0, 1, 2);
    storeAbsentLabel->setVisible(SecureStore::isAbsent());
    // The warning and the note are long sentences, longer still in French: on a phone's screen
    // they wrap within its width.
    ScreenFit::fitToScreen(this);

    connect(validateButton, &QPushButton::clicked, this, &GasparDialog::validate);
    connect(rememberBox, &QCheckBox::toggled, this, &GasparDialog::changeWarningDisplay);

    store->readPassword([this](const QString& remembered, bool persistent) {
        onRememberedPassword(remembered, persistent);
    });
}

GasparDialog::~GasparDialog()
{
    clearFields();
}

void GasparDialog::readRememberedPassword(SecureStore* store, const std::function<void(const QString&)>& done)
{
    store->readPassword([done](const QString& remembered, bool) {
        done(remembered.isEmpty() ? Settings::value(Settings::LegacyPassword) : remembered);
    });
}

void GasparDialog::eraseRememberedPassword(SecureStore* store)
{
    store->erasePassword();
    Settings::setValue(Settings::LegacyPassword, QString());
}

void GasparDialog::onRememberedPassword(const QString& password, bool persistent)
{
    if (!persistent)
        showStoreAbsent();
    // What the user has begun to type wins over a late answer, and a closed dialog takes none.
    if (passwordField->isModified() || closed)
        return;
    passwordField->setText(password.isEmpty() ? Settings::value(Settings::LegacyPassword) : password);
}

void GasparDialog::showStoreAbsent()
{
    storeAbsentLabel->show();
}

void GasparDialog::validate()
{
    Settings::setValue(Settings::Username, usernameField->text());
    if (rememberBox->isChecked())
        store->writePassword(passwordField->text());
    else
        store->erasePassword();
    // No password is ever kept in the settings; one that an earlier program left there is
    // emptied, since the key is still read.
    Settings::setValue(Settings::LegacyPassword, QString());
    Settings::setValue(Settings::RememberPassword, rememberBox->isChecked());

    *usernameOut = usernameField->text();
    SecureStore::wipe(*passwordOut);
    *passwordOut = ownCopy(passwordField->text());
    *validatedOut = true;
    accept();
}

void GasparDialog::done(int result)
{
    closed = true;
    clearFields();
    QDialog::done(result);
}

void GasparDialog::clearFields()
{
    usernameField->clear();
    QString typed = passwordField->text();
    // setText() also drops the field's undo history, which clear() would keep.
    passwordField->setText(QString());
    SecureStore::wipe(typed);
}

void GasparDialog::changeWarningDisplay(bool checked)
{
    warningLabel->setVisible(checked);
}
